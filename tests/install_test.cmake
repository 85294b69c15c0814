# Installs the build folder BUILD into a fresh prefix and runs what a user of
# the installed package runs: an installed program on an installed example,
# and the installed manual pages.
set(prefix "${WORK}/prefix")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/run")

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()

set(doc "${prefix}/share/doc/covtools")
foreach(file bin/covregrid bin/covprobe bin/covtool share/man/man1/covregrid.1
        share/man/man1/covprobe.1 share/man/man1/covtool.1
        share/doc/covtools/manual/README.md
        share/doc/covtools/manual/covregrid.md share/doc/covtools/manual/figures/union-grid.svg
        share/doc/covtools/manual/group-structures.md share/doc/covtools/manual/regrid.md
        share/doc/covtools/examples/regrid/c12-vitj175.deck)
  if(NOT EXISTS "${prefix}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# The installed covregrid on the installed natural-carbon example.
file(COPY_FILE "${doc}/examples/regrid/c12-lanl30.boxer" "${WORK}/run/cova.lib")
execute_process(COMMAND ${prefix}/bin/covregrid
                INPUT_FILE "${doc}/examples/regrid/c12-vitj175.deck"
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status
                WORKING_DIRECTORY "${WORK}/run")
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "installed covregrid: status ${status}: ${errors}")
endif()
file(SIZE "${WORK}/run/cova.new" size)
# H1 88 bytes, H2 8 + 4 + 8 * 176, three cases of 100 + 8 + 4 * 175 * 175.
if(NOT size EQUAL 369332)
  message(FATAL_ERROR "installed covregrid wrote ${size} bytes, not 369332")
endif()

# The installed covprobe on the installed BOXER example, in its own folder.
execute_process(COMMAND ${prefix}/bin/covprobe INPUT_FILE "${doc}/examples/probe/boxer/deck"
                OUTPUT_VARIABLE report RESULT_VARIABLE status
                WORKING_DIRECTORY "${doc}/examples/probe/boxer")
if(NOT status EQUAL 0 OR NOT report MATCHES "This matrix is Positive Definite")
  message(FATAL_ERROR "installed covprobe: status ${status}")
endif()

# The installed covtool knows the named group structures (compiled into it)
# and recognises the structure of the installed ERRORR tape.
execute_process(COMMAND ${prefix}/bin/covtool groups ECCO-1968 --format csv
                OUTPUT_VARIABLE boundaries RESULT_VARIABLE status WORKING_DIRECTORY "${WORK}/run")
string(REGEX MATCHALL "\n" lines "${boundaries}")
list(LENGTH lines count)
if(NOT status EQUAL 0 OR NOT count EQUAL 1970)
  message(FATAL_ERROR "installed covtool groups: status ${status}, ${count} lines, not 1970")
endif()
execute_process(COMMAND ${prefix}/bin/covtool info "${doc}/examples/u238-lanl30/u238-lanl30.errorr"
                OUTPUT_VARIABLE info RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT info MATCHES "\n  30 groups: LANL-30 \\(every boundary exact\\)\n")
  message(FATAL_ERROR "installed covtool info: status ${status}: ${info}")
endif()

# The installed Python module reads the installed ERRORR tape.
if(PYTHON_MODULE_DIR)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env PYTHONPATH=${prefix}/${PYTHON_MODULE_DIR}
            ${PYTHON} -c "import covtools; print(covtools.read('${doc}/examples/u238-lanl30/u238-lanl30.errorr').matrix(9237).values.shape)"
    RESULT_VARIABLE status OUTPUT_VARIABLE shape ERROR_VARIABLE errors)
  if(NOT status EQUAL 0 OR NOT shape STREQUAL "(1080, 1080)\n")
    message(FATAL_ERROR "the installed Python module: status ${status}: ${shape}${errors}")
  endif()
endif()

# The manual pages name the installed manual.
file(READ "${prefix}/share/man/man1/covregrid.1" page)
if(NOT page MATCHES "${doc}/manual/README.md")
  message(FATAL_ERROR "covregrid.1 does not name the installed manual")
endif()
file(REMOVE_RECURSE "${WORK}")
