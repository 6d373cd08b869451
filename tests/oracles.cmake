# The test oracles, one library that the tests, the fuzzer and the benchmarks
# link: the reference model of the whole command channel
# (channel_reference), the differential run of a script on the module and
# the model (differential_run), and the literal path search (way_reference).
# Included from the top-level CMakeLists.txt, since the fuzz and bench builds
# need it without the tests.
add_library(korvo_oracles STATIC
  ${CMAKE_CURRENT_LIST_DIR}/channel_reference.cpp
  ${CMAKE_CURRENT_LIST_DIR}/differential_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/way_reference.cpp
)
target_include_directories(korvo_oracles PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(korvo_oracles PUBLIC korvo_core)
