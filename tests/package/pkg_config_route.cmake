# Builds and runs the outside project's programs with the flags `pkg-config spekt` gives for the
# package installed in PREFIX: the header-only C program and the README's example, linking the
# shared library, which they load from PREFIX.
include(${CMAKE_CURRENT_LIST_DIR}/run_step.cmake)

set(build ${WORK}/pkg_config)
file(REMOVE_RECURSE ${build})
file(MAKE_DIRECTORY ${build})
set(pkg_config ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${PREFIX}/${LIBDIR}/pkgconfig pkg-config)

execute_process(COMMAND ${pkg_config} --modversion spekt OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT version STREQUAL EXPECTED_VERSION)
  message(FATAL_ERROR "pkg-config --modversion spekt gave '${version}' (${status}), expected ${EXPECTED_VERSION}")
endif()
execute_process(COMMAND ${pkg_config} --cflags --libs spekt OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pkg-config --cflags --libs spekt failed (${status})")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
separate_arguments(extra UNIX_COMMAND "${FLAGS}")
message(STATUS "pkg-config spekt: ${flags}")

set(strict -std=c99 -Wall -Wextra -Wpedantic -Werror)
run_step("build installed_header"
         COMMAND ${C_COMPILER} ${strict} ${extra} "-DSPEKT_EXPECTED_VERSION=\"${version}\""
                 ${SOURCE}/installed_header.c ${flags} -ldl -o ${build}/installed_header)
run_step("build example" COMMAND ${C_COMPILER} -std=c99 ${extra} ${EXAMPLE} ${flags} -lm -o ${build}/example)

set(run ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${PREFIX}/${LIBDIR})
run_step("installed header" COMMAND ${run} ${build}/installed_header ${PREFIX})
run_step("example" COMMAND ${run} ${build}/example)
