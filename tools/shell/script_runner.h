// ScriptRunner: runs the lines of a script file, of standard input or of an
// interactive terminal through the shell, one at a time. A script goes on
// after a failed line unless `bail` is set, and stops at Ctrl-C after the
// line being run; messages name the script and the line.
#ifndef KORVO_TOOLS_SHELL_SCRIPT_RUNNER_H_
#define KORVO_TOOLS_SHELL_SCRIPT_RUNNER_H_

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "platform/line_editor.h"
#include "shell/console.h"
#include "shell/shell_settings.h"

namespace korvo::shell {

class Progress;

class ScriptRunner {
 public:
  // Runs one command line; false when it failed (the message is out).
  using LineRunner = std::function<bool(std::string_view)>;

  ScriptRunner(Console& console, const ShellSettings& settings, LineRunner runLine);

  // Runs the script in the file at `path` ("-": standard input, read as it
  // comes). Returns false if the file cannot be read or any line of it
  // failed.
  [[nodiscard]] bool runFile(const std::string& path);
  // Runs the lines of `text`, read from the file `name`.
  [[nodiscard]] bool runText(const std::string& name, std::string_view text);
  // Reads lines from `editor` and runs them until the input ends or .quit.
  void runInteractive(platform::LineEditor& editor);

  void quit() { quitting_ = true; }
  bool quitting() const { return quitting_; }
  // True once `bail` stopped a run at a failure.
  bool bailed() const { return bailed_; }

 private:
  bool runStream(const std::string& name, std::FILE* in);
  // One line of a script (`total` its command count, 0: not known): a
  // comment is only echoed (with --echo); a command is carried out and
  // counted in `*done` and `*ok`. False when the script stops there.
  bool runScriptLine(std::string_view line, std::size_t total, std::size_t* done, bool* ok,
                     Progress* progress);
  // After a line of a script: whether the script goes on.
  bool goesOn(bool lineOk, std::size_t done, std::size_t total);

  Console& console_;
  const ShellSettings& settings_;
  LineRunner runLine_;
  bool quitting_ = false;
  bool interrupted_ = false;  // Ctrl-C stopped the scripts being run
  bool bailed_ = false;
};

}  // namespace korvo::shell

#endif  // KORVO_TOOLS_SHELL_SCRIPT_RUNNER_H_
