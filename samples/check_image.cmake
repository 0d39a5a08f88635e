# Assembles SOURCE into OUTPUT with NASM and fails unless OUTPUT equals COMMITTED byte for byte.
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${NASM} -f bin -o ${OUTPUT} ${SOURCE} RESULT_VARIABLE assembled)
if(NOT assembled EQUAL 0)
  message(FATAL_ERROR "nasm failed on ${SOURCE}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${COMMITTED}
  RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${COMMITTED} is stale: assemble ${SOURCE} again and commit the result")
endif()
