# cmake -DTOOL=<verbs-doc> -DDOC=<docs/verbs.md> -DOUT=<a file to write> -P this
#
# Writes the document afresh into OUT and fails, showing how the two
# differ, while the committed DOC is not the same.
execute_process(COMMAND ${TOOL} OUTPUT_FILE ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TOOL} failed (${status})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DOC} ${OUT} RESULT_VARIABLE differs)
if(differs)
  execute_process(COMMAND diff -u ${DOC} ${OUT})
  message(FATAL_ERROR "docs/verbs.md is out of date with the verb lists: run `make verbs-doc` "
                      "and commit it")
endif()
