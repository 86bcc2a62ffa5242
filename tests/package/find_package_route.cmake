# Configures, builds and runs the outside project against the package installed in PREFIX,
# found by find_package(Spekt) through CMAKE_PREFIX_PATH.
include(${CMAKE_CURRENT_LIST_DIR}/run_step.cmake)

set(build ${WORK}/find_package)
file(REMOVE_RECURSE ${build})
run_step("configure"
         COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${build} -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=${PREFIX}
                 -DEXPECTED_PREFIX=${PREFIX} -DEXAMPLE=${EXAMPLE} -DCMAKE_C_COMPILER=${C_COMPILER}
                 -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_C_FLAGS=${FLAGS} -DCMAKE_CXX_FLAGS=${FLAGS}
                 -DCMAKE_EXE_LINKER_FLAGS=${FLAGS} -DCMAKE_SHARED_LINKER_FLAGS=${FLAGS}
                 -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
run_step("build" COMMAND ${CMAKE_COMMAND} --build ${build})
run_step("installed header" COMMAND ${build}/installed_header ${PREFIX})
run_step("example" COMMAND ${build}/example)
run_step("static archive in a shared object" COMMAND ${build}/module_user)
