// The command line of korvo-shell:
//   korvo-shell [--module PATH] [--raw] [--echo] [--encoding bytes|cp1251] [FILE...]
#ifndef KORVO_TOOLS_SHELL_OPTIONS_H_
#define KORVO_TOOLS_SHELL_OPTIONS_H_

#include <string>
#include <vector>

#include "shell/text_codec.h"

namespace korvo::shell {

struct Options {
  std::string modulePath;  // empty: the default
  bool raw = false;
  bool echo = false;
  Encoding encoding = Encoding::kBytes;
  std::vector<std::string> files;  // "-": standard input
  bool showHelp = false;
  bool showVersion = false;
};

// Reads the arguments after the program name. Fails with `*error` set on an
// unknown option or a missing or bad value.
[[nodiscard]] bool parseOptions(const std::vector<std::string>& arguments, Options* options,
                                std::string* error);

// The usage text for --help and for errors.
const char* usageText();

}  // namespace korvo::shell

#endif  // KORVO_TOOLS_SHELL_OPTIONS_H_
