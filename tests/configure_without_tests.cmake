# A machine without GoogleTest: with -DBUILD_TESTING=OFF the build configures
# (GTest made unfindable, as if it were not installed) and holds the programs
# and no test.
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -DBUILD_TESTING=OFF
                        -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configure without GoogleTest failed:\n${out}\n${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK} --target help
                OUTPUT_VARIABLE targets RESULT_VARIABLE status)
if(NOT targets MATCHES "covregrid" OR NOT targets MATCHES "covprobe")
  message(FATAL_ERROR "the programs are not targets of the build:\n${targets}")
endif()
if(targets MATCHES "_tests")
  message(FATAL_ERROR "test targets in a build without tests:\n${targets}")
endif()
file(REMOVE_RECURSE "${WORK}")
