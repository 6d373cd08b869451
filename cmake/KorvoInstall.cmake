# Install rules: what a user of Korvo gets from `cmake --install` and in the
# archives that CPack makes (cmake/KorvoPackaging.cmake). Included from the
# top-level CMakeLists.txt after the targets exist. Further rules (a package
# config, a pkg-config file) go into files of their own beside this one.
#
#   Windows: bin/korvo.dll, bin/korvo-shell.exe, lib/libkorvo.dll.a (mingw),
#            lib/korvo.lib (MSVC), lib/korvo.def, include/korvo/korvo.h
#   Linux:   lib/libkorvo.so, bin/korvo-shell, include/korvo/korvo.h
#   both:    the documentation folder (share/doc/Korvo: README.txt, README.md,
#            LICENSE, docs/*.md and pictures, examples/), the Python package
#            (share/korvo/python, for pip) and the C# binding
#            (share/korvo/csharp/Korvo.cs)
include(GNUInstallDirs)

# The DLL goes beside the executables, where the Windows loader looks first.
install(TARGETS korvo
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/korvo/korvo.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/korvo)
if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/src/interface/korvo.def
          DESTINATION ${CMAKE_INSTALL_LIBDIR})
  if(TARGET korvo_msvc_import_lib)
    install(FILES ${KORVO_MSVC_IMPORT_LIB} DESTINATION ${CMAKE_INSTALL_LIBDIR})
  endif()
endif()
if(TARGET korvo-shell)
  install(TARGETS korvo-shell RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

if(WIN32)
  set(KORVO_README_MODULE "bin/korvo.dll")
  set(KORVO_README_SHELL "bin\\korvo-shell.exe")
else()
  set(KORVO_README_MODULE "${CMAKE_INSTALL_LIBDIR}/libkorvo.so")
  set(KORVO_README_SHELL "bin/korvo-shell")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/korvo_readme.txt.in
               ${CMAKE_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE UNIX)
install(FILES ${CMAKE_BINARY_DIR}/README.txt ${PROJECT_SOURCE_DIR}/README.md
              ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# The README's plot.
install(FILES ${PROJECT_SOURCE_DIR}/bench/results/latest.png
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/bench/results)

# The Python package as a folder that pip installs from (its build backend is
# inside it), with module_path.txt naming this installation's module relative
# to the package, so that korvo.open() finds it without being told.
set(KORVO_PYTHON_DIR ${CMAKE_INSTALL_DATADIR}/korvo/python)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/bindings/python/
        DESTINATION ${KORVO_PYTHON_DIR}
        PATTERN __pycache__ EXCLUDE PATTERN "*.pyc" EXCLUDE PATTERN test_korvo.py EXCLUDE)
if(WIN32)
  set(KORVO_INSTALLED_MODULE ${CMAKE_INSTALL_BINDIR}/korvo.dll)
else()
  set(KORVO_INSTALLED_MODULE ${CMAKE_INSTALL_LIBDIR}/libkorvo.so)
endif()
if(IS_ABSOLUTE "${KORVO_INSTALLED_MODULE}" OR IS_ABSOLUTE "${CMAKE_INSTALL_DATADIR}")
  set(KORVO_PYTHON_MODULE_PATH ${KORVO_INSTALLED_MODULE})
else()
  file(RELATIVE_PATH KORVO_PYTHON_MODULE_PATH /prefix/${KORVO_PYTHON_DIR}/korvo
       /prefix/${KORVO_INSTALLED_MODULE})
endif()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/korvo-python/module_path.txt
     CONTENT "${KORVO_PYTHON_MODULE_PATH}\n")
install(FILES ${CMAKE_BINARY_DIR}/korvo-python/module_path.txt DESTINATION ${KORVO_PYTHON_DIR}/korvo)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${KORVO_PYTHON_DIR})

install(FILES ${PROJECT_SOURCE_DIR}/bindings/csharp/Korvo.cs
        DESTINATION ${CMAKE_INSTALL_DATADIR}/korvo/csharp)
