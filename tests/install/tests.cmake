# Tests of what users of Korvo get besides the module: the README's host
# snippets (C, CMake, pkg-config, Python, C#), the release archive unpacked
# elsewhere, the C# binding under Mono and the Python binding's networkx
# part. Included from the top-level CMakeLists.txt for native Linux builds;
# they need the build machine's Python, compilers and Mono. Sanitized trees
# leave them out: their hosts (plain cc, venv Pythons, Mono) are not
# instrumented, and what they check is packaging, not memory safety.
find_package(Python3 COMPONENTS Interpreter)
if(WIN32 OR CMAKE_CROSSCOMPILING OR NOT Python3_Interpreter_FOUND OR CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  return()
endif()

set(KORVO_README_TEST_ENV
  KORVO_BUILD_DIR=${CMAKE_BINARY_DIR}
  KORVO_MODULE=$<TARGET_FILE:korvo>
  CC=${CMAKE_C_COMPILER}
  CMAKE_COMMAND=${CMAKE_COMMAND}
  CPACK_COMMAND=${CMAKE_CPACK_COMMAND}
  PYTHONDONTWRITEBYTECODE=1)
foreach(class CHostTest InstalledHostTest PythonTest CSharpTest ArchiveTest)
  string(REGEX REPLACE "Test$" "" stem ${class})
  string(REGEX REPLACE "([a-z])([A-Z])" "\\1_\\2" stem ${stem})
  string(TOLOWER "readme_${stem}" name)
  add_test(NAME ${name}
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/readme_test.py -v ${class})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${KORVO_README_TEST_ENV}" TIMEOUT 600)
endforeach()

# The C# binding's own checks, compiled with Mono's mcs and run by mono.
find_program(KORVO_MCS mcs)
find_program(KORVO_MONO mono)
if(KORVO_MCS AND KORVO_MONO)
  add_test(NAME csharp_binding
           COMMAND ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=$<TARGET_FILE_DIR:korvo>
                   sh -c "\"$1\" -warnaserror -out:\"$2\" \"$3\" \"$4\" && \"$5\" \"$2\"" csharp
                   ${KORVO_MCS} ${CMAKE_CURRENT_BINARY_DIR}/KorvoTest.exe
                   ${PROJECT_SOURCE_DIR}/bindings/csharp/Korvo.cs
                   ${PROJECT_SOURCE_DIR}/bindings/csharp/KorvoTest.cs ${KORVO_MONO})
else()
  add_test(NAME csharp_binding COMMAND ${CMAKE_COMMAND} -E false)
  message(WARNING "No mcs/mono: csharp_binding will fail (scripts/install-deps installs Mono)")
endif()

# The networkx part of the Python binding (and its version against the project's), with Debian's Python, where
# python3-networkx installs (the first python3 on PATH may be another one).
find_program(KORVO_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(KORVO_SYSTEM_PYTHON)
  add_test(NAME python_binding_networkx
           COMMAND ${KORVO_SYSTEM_PYTHON} ${PROJECT_SOURCE_DIR}/bindings/python/test_korvo.py -v
                   NetworkxTest WayTest OpeningTest)
  set_tests_properties(python_binding_networkx PROPERTIES ENVIRONMENT
    "KORVO_MODULE=$<TARGET_FILE:korvo>;KORVO_REQUIRE_NETWORKX=1;KORVO_VERSION=${PROJECT_VERSION};PYTHONDONTWRITEBYTECODE=1")
endif()
