# Runs one test program under valgrind memcheck: any leak (definite, indirect
# or possible) or invalid access fails the test. Prints a line that the test's
# SKIP_REGULAR_EXPRESSION matches when valgrind is not installed.
#   cmake -DPROGRAM=path [-DFILTER=gtest-filter] -P valgrind_check.cmake
find_program(VALGRIND valgrind)
if(NOT VALGRIND)
  message("valgrind check skipped: valgrind is not installed")
  return()
endif()

set(args "")
if(FILTER)
  list(APPEND args "--gtest_filter=${FILTER}")
endif()
execute_process(
  COMMAND ${VALGRIND} --tool=memcheck --error-exitcode=99 --leak-check=full
          --show-leak-kinds=definite,indirect,possible
          --errors-for-leak-kinds=definite,indirect,possible
          --num-callers=30 ${PROGRAM} ${args}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "valgrind memcheck failed (exit ${status}) for ${PROGRAM} ${args}")
endif()
