# Tests of the Windows tree only, included from tests/CMakeLists.txt: the
# tables of korvo.dll and korvo-shell.exe as objdump prints them, the shell
# started under Wine, a plain Win32 host that loads the DLL itself, and hosts
# bound to it at build time through each import library.

# The system DLLs that every Windows installation has; nothing else may be
# imported (no libstdc++, libgcc or libwinpthread DLLs).
set(KORVO_SYSTEM_DLLS KERNEL32.dll msvcrt.dll)

add_test(NAME module_pe_tables
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DFILE=$<TARGET_FILE:korvo>
                 "-DEXPORTS=RecvString;SendString" "-DALLOWED_IMPORTS=${KORVO_SYSTEM_DLLS}"
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/check_pe_tables.cmake)
if(TARGET korvo-shell)
  add_test(NAME shell_pe_imports
           COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DFILE=$<TARGET_FILE:korvo-shell>
                   "-DALLOWED_IMPORTS=${KORVO_SYSTEM_DLLS}"
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/check_pe_tables.cmake)
  # korvo-shell.exe as a Windows user starts it: it finds korvo.dll beside itself.
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/shell_smoke.korvo
       "new\nNET(1,-,road,>,2)\nGETNET(1,,,,)\nHELP\n")
  add_test(NAME shell_runs_on_windows
           COMMAND korvo-shell "${KORVO_EMULATOR_PATH_PREFIX}${CMAKE_CURRENT_BINARY_DIR}/shell_smoke.korvo")
  set_tests_properties(shell_runs_on_windows PROPERTIES
                       PASS_REGULAR_EXPRESSION "-,\"road\",>,2[\r\n]+FUNCTIONS:new")
endif()

add_executable(korvo_windows_host_tests windows_host_test.cpp)
target_include_directories(korvo_windows_host_tests PRIVATE ${PROJECT_SOURCE_DIR}/include)
target_link_libraries(korvo_windows_host_tests PRIVATE korvo_test_support GTest::gtest_main)
add_dependencies(korvo_windows_host_tests korvo)
gtest_discover_tests(korvo_windows_host_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)

add_executable(korvo_mingw_import_host windows_import_host.cpp)
target_include_directories(korvo_mingw_import_host PRIVATE ${PROJECT_SOURCE_DIR}/include)
target_link_libraries(korvo_mingw_import_host PRIVATE korvo)
add_test(NAME module_mingw_import_lib COMMAND korvo_mingw_import_host)

if(TARGET korvo_msvc_import_lib)
  add_executable(korvo_msvc_import_host windows_import_host.cpp)
  target_include_directories(korvo_msvc_import_host PRIVATE ${PROJECT_SOURCE_DIR}/include)
  target_link_libraries(korvo_msvc_import_host PRIVATE ${KORVO_MSVC_IMPORT_LIB})
  add_dependencies(korvo_msvc_import_host korvo korvo_msvc_import_lib)
  add_test(NAME module_msvc_import_lib COMMAND korvo_msvc_import_host)
endif()

# The fill test (scripts/test-fill, `make test-fill`): a plain host and a
# large-address-aware one fill korvo.dll until memory is gone. Too slow for
# ctest, so only built here.
foreach(fill_host korvo_fill_host korvo_fill_host_laa)
  add_executable(${fill_host} fill_host.cpp)
  target_include_directories(${fill_host} PRIVATE ${PROJECT_SOURCE_DIR}/include)
  add_dependencies(${fill_host} korvo)
endforeach()
target_link_options(korvo_fill_host_laa PRIVATE -Wl,--large-address-aware)
