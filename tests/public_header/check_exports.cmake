# Fails unless the dynamic symbol table of LIBRARY defines exactly the public entry points of
# spekt/spekt.h. Run as: cmake -DNM=<nm> -DLIBRARY=<libspekt.so> -P check_exports.cmake
set(expected createTransformApp destroyTransformApp dispatchTransform resultCodeText spektVersion)

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE table RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} -D --defined-only ${LIBRARY} failed: ${status}")
endif()

# Lines read "<address> <type> <name>".
string(REPLACE "\n" ";" lines "${table}")
set(exported "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-fA-F]+ [A-Za-z] (.+)$")
    list(APPEND exported ${CMAKE_MATCH_1})
  endif()
endforeach()
list(SORT exported)

if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "exported: ${exported}\nexpected: ${expected}")
endif()
message(STATUS "exported: ${exported}")
