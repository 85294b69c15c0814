# Renders every manual page in PAGES with groff and fails on any warning.
file(GLOB pages "${PAGES}/*.1")
if(NOT pages)
  message(FATAL_ERROR "no manual pages in ${PAGES}")
endif()
foreach(page IN LISTS pages)
  execute_process(COMMAND ${GROFF} -man -Tutf8 -ww -z ${page}
                  RESULT_VARIABLE status ERROR_VARIABLE warnings)
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "${page}: ${warnings}")
  endif()
endforeach()
