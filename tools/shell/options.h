// The command line of korvo-shell, read by one table of options from which
// the usage text is made too:
//   korvo-shell [--module PATH] [--raw] [--echo] [--bail] [--encoding NAME]
//               [-init FILE] [FILE...]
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
  bool bail = false;
  Encoding encoding = Encoding::kBytes;
  std::string initFile;            // run before the prompt; empty: none
  std::vector<std::string> files;  // "-": standard input
  bool showHelp = false;
  bool showVersion = false;
};

// Reads the arguments after the program name. Fails with `*error` set on an
// unknown option or a missing or bad value.
[[nodiscard]] bool parseOptions(const std::vector<std::string>& arguments, Options* options,
                                std::string* error);

// The usage text for --help and for errors.
const std::string& usageText();

}  // namespace korvo::shell

#endif  // KORVO_TOOLS_SHELL_OPTIONS_H_
