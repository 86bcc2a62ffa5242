# Configures Spekt with only the library, once on its own and once inside another project
# through add_subdirectory, with GoogleTest and pkg-config (so FFTW) hidden from CMake: neither
# may be needed. Configures only; the library itself is the one the normal build compiles.
include(${CMAKE_CURRENT_LIST_DIR}/run_step.cmake)

set(hidden -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON
           -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
set(alone ${WORK}/library_only)
file(REMOVE_RECURSE ${alone})
run_step("library-only configure"
         COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${alone} -DSPEKT_TESTS=OFF -DSPEKT_SUITE=OFF ${hidden})

set(embedded ${WORK}/add_subdirectory)
file(REMOVE_RECURSE ${embedded})
run_step("add_subdirectory configure"
         COMMAND ${CMAKE_COMMAND} -S ${EMBEDDING} -B ${embedded} -DSPEKT_SOURCE=${SOURCE} -DEXAMPLE=${EXAMPLE} ${hidden})
