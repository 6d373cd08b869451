# Cross build for 32-bit Windows with Debian's mingw-w64 compiler
# (i686-w64-mingw32), the programs run under Wine:
#
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake
#   cmake --build build-win32 && (cd build-win32 && ctest)
#
# Every executable and the DLL link the C++ runtime statically, so that they
# need only the DLLs that every Windows installation has, and Wine needs no
# path to the compiler's runtime DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(KORVO_MINGW_TRIPLE i686-w64-mingw32)

# The win32 thread model: no winpthread runtime in the DLL, which would keep
# a thread record on the host's heap at every FreeLibrary.
find_program(KORVO_MINGW_CC NAMES ${KORVO_MINGW_TRIPLE}-gcc-win32 REQUIRED)
find_program(KORVO_MINGW_CXX NAMES ${KORVO_MINGW_TRIPLE}-g++-win32 REQUIRED)
set(CMAKE_C_COMPILER ${KORVO_MINGW_CC})
set(CMAKE_CXX_COMPILER ${KORVO_MINGW_CXX})
set(CMAKE_RC_COMPILER ${KORVO_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KORVO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(KORVO_MINGW_STATIC_RUNTIME "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT ${KORVO_MINGW_STATIC_RUNTIME})
set(CMAKE_SHARED_LINKER_FLAGS_INIT ${KORVO_MINGW_STATIC_RUNTIME})

# ctest runs the test programs through Wine, in a Wine prefix of this build
# tree's own (made on first use, without a display). A Windows program sees
# the Linux file system as drive Z:, so paths compiled into the tests get
# that prefix.
find_program(KORVO_WINE NAMES wine)
if(KORVO_WINE)
  get_filename_component(KORVO_WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run ABSOLUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KORVO_WINE_RUN} ${CMAKE_BINARY_DIR}/wine-prefix)
  set(KORVO_EMULATOR_PATH_PREFIX "Z:")
endif()
