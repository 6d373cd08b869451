// The shell's own commands, the dot-commands: all in one table with one
// signature and one form of usage message. A name may be shortened as far
// as it stays unambiguous (.q, .h, .ti on).
#ifndef KORVO_TOOLS_SHELL_DOT_COMMANDS_H_
#define KORVO_TOOLS_SHELL_DOT_COMMANDS_H_

#include <span>
#include <string_view>
#include <vector>

#include "shell/dot_call.h"

namespace korvo::shell {

std::span<const DotCommand> dotCommands();
const std::vector<std::string_view>& dotCommandNames();

// Runs the dot-command `line` (it starts with "."); false when it failed
// (the message is already out).
bool runDotCommand(DotContext& shell, std::string_view line);

}  // namespace korvo::shell

#endif  // KORVO_TOOLS_SHELL_DOT_COMMANDS_H_
