# Install rules: what a user of Korvo gets from `cmake --install` and in the
# archives that CPack makes (cmake/KorvoPackaging.cmake). Included from the
# top-level CMakeLists.txt after the targets exist. Further rules (a package
# config, a pkg-config file) go into files of their own beside this one.
#
#   Windows: bin/korvo.dll, bin/korvo-shell.exe, lib/libkorvo.dll.a (mingw),
#            lib/korvo.lib (MSVC), lib/korvo.def, include/korvo/korvo.h
#   Linux:   lib/libkorvo.so, bin/korvo-shell, include/korvo/korvo.h
#   both:    README.txt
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
install(FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)
