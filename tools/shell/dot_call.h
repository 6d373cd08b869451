// What each dot-command is given: the shell it acts on and the words it was
// called with. The table of them is in dot_commands.h.
#ifndef KORVO_TOOLS_SHELL_DOT_CALL_H_
#define KORVO_TOOLS_SHELL_DOT_CALL_H_

#include <cstddef>
#include <functional>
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

  std::string usage() const {
    std::string line = "usage: ";
    line.append(name);
    if (!arguments.empty()) line.append(" ").append(arguments);
    return line;
  }
};

struct DotCall {
  const DotCommand& command;
  std::vector<std::string> words;
  std::string_view text;  // the rest of the line after the name and a blank

  std::string usage() const { return command.usage(); }
};

}  // namespace korvo::shell

#endif  // KORVO_TOOLS_SHELL_DOT_CALL_H_
