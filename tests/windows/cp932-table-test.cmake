# Runs the generator of the code page 932 table under Wine and holds its
# output against the checked-in table, byte for byte.
#   cmake -D WINE_RUN=... -D GENERATOR=... -D TABLE=... -D OUT=... -P cp932-table-test.cmake
execute_process(
  COMMAND ${WINE_RUN} ${GENERATOR}
  OUTPUT_FILE ${OUT}
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed (${status}): ${errors}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${TABLE} RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  execute_process(COMMAND diff -u ${TABLE} ${OUT} OUTPUT_VARIABLE diff)
  message(FATAL_ERROR "Windows' code page 932 is not the table's (${TABLE} against ${OUT}):\n${diff}")
endif()
message(STATUS "${TABLE} is Windows' code page 932")
