// ShellSettings: how the shell runs, from its command line; .bail, .echo and
// .timer change them as it goes.
#ifndef KORVO_TOOLS_SHELL_SHELL_SETTINGS_H_
#define KORVO_TOOLS_SHELL_SHELL_SETTINGS_H_

#include "shell/text_codec.h"

namespace korvo::shell {

struct ShellSettings {
  bool raw = false;          // --raw: every RecvString text as returned
  bool echo = false;         // --echo: print each command after the prompt
  bool interactive = false;  // a person at a terminal
  bool progress = false;     // standard error is a terminal: bars and summaries
  bool bail = false;         // --bail: a script stops at its first failure
  bool timer = false;        // .timer on: the time of each command
  TextCodec codec;
};

}  // namespace korvo::shell

#endif  // KORVO_TOOLS_SHELL_SHELL_SETTINGS_H_
