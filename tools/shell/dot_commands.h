// The shell's own commands, the dot-commands: all in one table with one
// signature and one form of usage message. A name may be shortened as far
// as it stays unambiguous (.q, .h, .ti on).
#ifndef KORVO_TOOLS_SHELL_DOT_COMMANDS_H_
#define KORVO_TOOLS_SHELL_DOT_COMMANDS_H_

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/console.h"
#include "shell/module_session.h"
#include "shell/script_runner.h"
#include "shell/shell_settings.h"

namespace korvo::shell {

// What a dot-command acts on: the parts of the shell it runs in.
struct DotContext {
  ModuleSession& session;
  ShellSettings& settings;
  Console& console;
  ScriptRunner& scripts;
  // Sends `command` as a line of the module's commands is sent: checked,
  // and its answer printed. False when it failed or the module ignores it.
  std::function<bool(const std::string&)> sendToModule;
};

struct DotCall;

struct DotCommand {
  std::string_view name;
  std::string_view arguments;  // as the usage line shows them
  std::string_view summary;
  bool wholeText;  // takes the rest of the line as it stands, not as words
  std::size_t minWords;
  std::size_t maxWords;
  bool (*run)(DotContext& shell, const DotCall& call);

  std::string usage() const;
};

struct DotCall {
  const DotCommand& command;
  std::vector<std::string> words;
  std::string_view text;  // the rest of the line after the name and a blank

  std::string usage() const { return command.usage(); }
};

std::span<const DotCommand> dotCommands();
const std::vector<std::string_view>& dotCommandNames();

// Runs the dot-command `line` (it starts with "."); false when it failed
// (the message is already out).
bool runDotCommand(DotContext& shell, std::string_view line);

}  // namespace korvo::shell

#endif  // KORVO_TOOLS_SHELL_DOT_COMMANDS_H_
