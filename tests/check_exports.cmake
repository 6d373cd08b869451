# Fails unless `nm -D --defined-only MODULE` lists exactly SendString and
# RecvString as functions.
execute_process(COMMAND nm -D --defined-only ${MODULE}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${MODULE}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(names "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" name "${line}")
  list(APPEND names "${name}")
endforeach()
list(SORT names)
if(NOT names STREQUAL "RecvString;SendString")
  message(FATAL_ERROR "unexpected exports of ${MODULE}:\n${symbols}")
endif()
message(STATUS "exports: ${names}")
