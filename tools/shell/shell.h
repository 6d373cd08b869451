// Shell: runs lines of the script format (see script_format.h) against one
// module session: module commands go to the module and their answers are
// printed; dot-commands are the shell's own (dot_commands.h).
//
// Before a module command is sent, the shell's checker (command_check.h)
// reads it: a command the module will ignore, or will read otherwise than it
// looks, gets one line on standard error (with FILE:LINE in a script). The
// command is sent as typed all the same.
//
// Output: a reply on a line of its own; a query's count and then its lines
// in the order of adding, indented by two blanks; with `raw`, every text as
// RecvString returned it, in that order, one per line. Texts pass through
// the codec. A script goes on after an ignored command or a failed
// dot-command unless `bail` is set; either makes the run's result false.
// Answers and the other output go to standard output, or to the file that
// .output or .once named. Interactively, Ctrl-C stops a .read or .import after
// the command being carried out, a printout (an answer, .dump) after the line
// being printed, a reading of the graph (.stats, .dump, drawings) at once,
// and ends a renderer; each says how far it got, and the session and its
// graphs stay.
#ifndef KORVO_TOOLS_SHELL_SHELL_H_
#define KORVO_TOOLS_SHELL_SHELL_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/line_editor.h"
#include "shell/module_session.h"
#include "shell/shell_settings.h"

namespace korvo::shell {

class Console;
class ScriptRunner;
struct DotContext;

class Shell {
 public:
  Shell(ModuleSession& session, ShellSettings settings);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // Runs the script in the file at `path` ("-": standard input, read as it
  // comes). Returns false if the file cannot be read or any line of it was
  // ignored by the module or failed.
  [[nodiscard]] bool runFile(const std::string& path);

  // Reads lines from `editor` and runs them until the input ends or .quit.
  void runInteractive(platform::LineEditor& editor);

  // The words that complete at the start of an interactive line.
  static std::vector<std::string> completionWords();
  // The commands after which file names complete: those that take a FILE.
  static std::vector<std::string> fileCommands();

  static const char* prompt() { return "korvo> "; }

  // True once .quit has run.
  bool quitting() const;

  // True once --bail (or .bail on) stopped a run at a failure.
  bool bailed() const;

  // Sends the output to standard output again, closing the file that
  // .output or .once named. Returns false (reported) when writing it failed.
  bool closeOutput();

 private:
  // Runs one line; false when it failed or the module ignores it (the
  // message is already out).
  bool executeLine(std::string_view line);
  bool executeModuleCommand(std::string_view line);
  bool sendToModule(const std::string& command);
  // Why a well-formed GETWAY left the reply as it was.
  void explainUnansweredWay(const std::string& command);
  // False when Ctrl-C stopped it.
  bool printAnswer(const std::string& command, const Answer& answer);

  ModuleSession& session_;
  ShellSettings settings_;
  std::unique_ptr<Console> console_;
  std::unique_ptr<ScriptRunner> scripts_;
  std::unique_ptr<DotContext> dotContext_;  // what the dot-commands act on
};

}  // namespace korvo::shell

#endif  // KORVO_TOOLS_SHELL_SHELL_H_
