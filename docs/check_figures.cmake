# The committed figures of the manual are those that make_figures.py draws.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND ${PYTHON} ${SOURCE}/make_figures.py ${WORK} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make_figures.py failed")
endif()
foreach(figure union-grid.svg collapse.svg)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE}/${figure} ${WORK}/${figure}
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${figure} differs from what make_figures.py draws: run it and commit")
  endif()
endforeach()
