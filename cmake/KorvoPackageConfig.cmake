# What `cmake --install` puts in place for host developers besides the
# library, the header and the shell: a CMake package, so that
#
#   find_package(Korvo 0.1 REQUIRED)
#   target_link_libraries(app PRIVATE Korvo::korvo)
#
# works against an installation, and a pkg-config file korvo.pc. Both are
# relocatable in the usual way: the CMake package finds its prefix from its
# own location, and so does korvo.pc (through pkg-config's ${pcfiledir}).
#
# The base install rules (library, header, shell) are cmake/KorvoInstall.cmake's,
# included before this file; the locations below follow them.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KORVO_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Korvo)
set(KORVO_PACKAGE_STAGE ${CMAKE_BINARY_DIR}/korvo-package)
file(RELATIVE_PATH KORVO_PACKAGE_TO_PREFIX
     ${CMAKE_INSTALL_PREFIX}/${KORVO_PACKAGE_DIR} ${CMAKE_INSTALL_PREFIX})

# Where the files lie inside an installation, relative to its prefix.
if(WIN32)
  set(KORVO_PACKAGE_LOCATION "${CMAKE_INSTALL_BINDIR}/korvo.dll")
  set(KORVO_PACKAGE_IMPLIB "${CMAKE_INSTALL_LIBDIR}/libkorvo.dll.a")
  set(KORVO_PACKAGE_SHELL "${CMAKE_INSTALL_BINDIR}/korvo-shell.exe")
else()
  set(KORVO_PACKAGE_LOCATION "${CMAKE_INSTALL_LIBDIR}/libkorvo.so")
  set(KORVO_PACKAGE_IMPLIB "")
  set(KORVO_PACKAGE_SHELL "${CMAKE_INSTALL_BINDIR}/korvo-shell")
endif()

file(CONFIGURE OUTPUT ${KORVO_PACKAGE_STAGE}/KorvoConfig.cmake @ONLY CONTENT [=[
# Korvo @PROJECT_VERSION@: an in-process graph store driven through text
# commands. Gives:
#   Korvo::korvo        the module as an imported shared library, with its
#                       header korvo/korvo.h (link to it, or load it by path)
#   Korvo_MODULE_PATH   the module's file, for hosts that load it at run time
#   Korvo_SHELL         korvo-shell
get_filename_component(_korvo_prefix "${CMAKE_CURRENT_LIST_DIR}/@KORVO_PACKAGE_TO_PREFIX@" ABSOLUTE)

if(NOT TARGET Korvo::korvo)
  add_library(Korvo::korvo SHARED IMPORTED)
  set_target_properties(Korvo::korvo PROPERTIES
    IMPORTED_LOCATION "${_korvo_prefix}/@KORVO_PACKAGE_LOCATION@"
    INTERFACE_INCLUDE_DIRECTORIES "${_korvo_prefix}/@CMAKE_INSTALL_INCLUDEDIR@")
  if(WIN32)
    set_target_properties(Korvo::korvo PROPERTIES
      IMPORTED_IMPLIB "${_korvo_prefix}/@KORVO_PACKAGE_IMPLIB@")
  else()
    set_target_properties(Korvo::korvo PROPERTIES IMPORTED_SONAME "libkorvo.so")
  endif()
endif()

set(Korvo_MODULE_PATH "${_korvo_prefix}/@KORVO_PACKAGE_LOCATION@")
set(Korvo_SHELL "${_korvo_prefix}/@KORVO_PACKAGE_SHELL@")
foreach(_korvo_file IN ITEMS "${Korvo_MODULE_PATH}" "${_korvo_prefix}/@CMAKE_INSTALL_INCLUDEDIR@/korvo/korvo.h")
  if(NOT EXISTS "${_korvo_file}")
    set(Korvo_FOUND FALSE)
    set(Korvo_NOT_FOUND_MESSAGE "the installation lacks ${_korvo_file}")
  endif()
endforeach()
unset(_korvo_file)
unset(_korvo_prefix)
]=])

# 0.x releases promise nothing across minor versions.
write_basic_package_version_file(${KORVO_PACKAGE_STAGE}/KorvoConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${KORVO_PACKAGE_STAGE}/KorvoConfig.cmake ${KORVO_PACKAGE_STAGE}/KorvoConfigVersion.cmake
        DESTINATION ${KORVO_PACKAGE_DIR})

# korvo.pc names its prefix relative to its own folder (${pcfiledir}), so an
# installation or an unpacked archive works wherever it lies. On Linux its Libs
# also carry the library folder as run path, so that a host built with
# `pkg-config --libs korvo` finds libkorvo.so when it runs.
set(KORVO_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(KORVO_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(KORVO_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  file(RELATIVE_PATH KORVO_PC_UP /prefix/${KORVO_PC_DIR} /prefix)
  string(REGEX REPLACE "/$" "" KORVO_PC_UP "${KORVO_PC_UP}")
  set(KORVO_PC_PREFIX "\${pcfiledir}/${KORVO_PC_UP}")
  set(KORVO_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(KORVO_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(KORVO_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
if(WIN32)
  set(KORVO_PC_LIBS "-L\${libdir} -lkorvo")
else()
  set(KORVO_PC_LIBS "-L\${libdir} -Wl,-rpath,\${libdir} -lkorvo")
endif()
file(CONFIGURE OUTPUT ${KORVO_PACKAGE_STAGE}/korvo.pc @ONLY CONTENT [=[
prefix=@KORVO_PC_PREFIX@
libdir=@KORVO_PC_LIBDIR@
includedir=@KORVO_PC_INCLUDEDIR@

Name: Korvo
Description: @PROJECT_DESCRIPTION@
Version: @PROJECT_VERSION@
Libs: @KORVO_PC_LIBS@
Cflags: -I${includedir}
]=])
install(FILES ${KORVO_PACKAGE_STAGE}/korvo.pc DESTINATION ${KORVO_PC_DIR})
