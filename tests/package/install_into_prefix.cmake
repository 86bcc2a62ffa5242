# Installs the build into a fresh PREFIX and checks the installed files, one by one.
include(${CMAKE_CURRENT_LIST_DIR}/run_step.cmake)

file(REMOVE_RECURSE ${PREFIX})
run_step("cmake --install" COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})

set(expected
    bin/spekt
    include/spekt/spekt.h
    include/spekt/spekt_version.h
    ${LIBDIR}/cmake/Spekt/SpektConfig.cmake
    ${LIBDIR}/cmake/Spekt/SpektConfigVersion.cmake
    ${LIBDIR}/cmake/Spekt/SpektTargets-${BUILD_TYPE}.cmake
    ${LIBDIR}/cmake/Spekt/SpektTargets.cmake
    ${LIBDIR}/libspekt.a
    ${LIBDIR}/libspekt.so
    ${LIBDIR}/libspekt.so.1
    ${LIBDIR}/libspekt.so.${EXPECTED_VERSION}
    ${LIBDIR}/pkgconfig/spekt.pc)
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed:\n  ${installed}\nexpected:\n  ${expected}")
endif()

# The shared library names its major version as SONAME and links OpenCL.
execute_process(COMMAND readelf -d ${PREFIX}/${LIBDIR}/libspekt.so.${EXPECTED_VERSION} OUTPUT_VARIABLE dynamic)
string(REGEX MATCH "\\(SONAME\\)[^\n]*\\[([^]]*)\\]" soname_line "${dynamic}")
if(NOT CMAKE_MATCH_1 STREQUAL "libspekt.so.1")
  message(FATAL_ERROR "SONAME is '${CMAKE_MATCH_1}', expected libspekt.so.1:\n${dynamic}")
endif()
if(NOT dynamic MATCHES "\\(NEEDED\\)[^\n]*libOpenCL")
  message(FATAL_ERROR "libspekt.so does not link OpenCL:\n${dynamic}")
endif()
message(STATUS "installed into ${PREFIX}:\n  ${installed}")
