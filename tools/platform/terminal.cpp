/*
 * Tells whether a standard stream is a terminal and, on Windows, switches the streams to bytes and
 * the console to UTF-8. Elsewhere both switches do nothing.
 */
#include "platform/terminal.h"

#if defined(_WIN32)
#  include <fcntl.h>
#  include <io.h>
#  include <windows.h>

#  include <cstdio>
#else
#  include <unistd.h>
#endif

namespace korvo::platform {
namespace {

int descriptorOf(StandardStream stream) {
  switch (stream) {
    case StandardStream::kInput:
      return 0;
    case StandardStream::kOutput:
      return 1;
    case StandardStream::kError:
      return 2;
  }
  return 2;
}

}  // namespace

#if defined(_WIN32)

bool isTerminal(StandardStream stream) { return _isatty(descriptorOf(stream)) != 0; }

void useByteStreams() {
  // In text mode the C runtime would write "\n" as "\r\n" and drop the "\r" again on input.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

void useUtf8Console() {
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
}

#else

bool isTerminal(StandardStream stream) { return isatty(descriptorOf(stream)) == 1; }

void useByteStreams() {}

void useUtf8Console() {}

#endif

}  // namespace korvo::platform
