// Shell: runs lines of the script format (see script_format.h) against one
// module session: module commands go to the module and their answers are
// printed; dot-commands are the shell's own, all in one table with one
// signature and one form of usage message.
//
// Output: a reply on a line of its own; a query's count and then its lines
// in the order of adding, indented by two blanks; with `raw`, every text as
// RecvString returned it, in that order, one per line. Texts pass through
// the codec. In script mode the first error ends the run; interactively it
// is reported and the session goes on.
#ifndef KORVO_TOOLS_SHELL_SHELL_H_
#define KORVO_TOOLS_SHELL_SHELL_H_

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/line_editor.h"
#include "shell/module_session.h"
#include "shell/text_codec.h"

namespace korvo::shell {

class Progress;

struct ShellSettings {
  bool raw = false;          // --raw: every RecvString text as returned
  bool echo = false;         // --echo: print each command after the prompt
  bool interactive = false;  // a person at a terminal: errors do not end the run
  bool progress = false;     // standard error is a terminal: bars and summaries
  TextCodec codec;
};

class Shell {
 public:
  Shell(ModuleSession& session, ShellSettings settings);
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // Runs the script in the file at `path` ("-": standard input, read as it
  // comes). Returns false if the file cannot be read or the run stopped at an
  // error.
  [[nodiscard]] bool runFile(const std::string& path);

  // Reads lines from `editor` and runs them until the input ends or .quit.
  void runInteractive(platform::LineEditor& editor);

  // The words that complete at the start of an interactive line.
  static std::vector<std::string> completionWords();

  static const char* prompt() { return "korvo> "; }

  // True once .quit has run.
  bool quitting() const { return quitting_; }

 private:
  struct DotCommand;
  struct DotCall;
  static const std::vector<DotCommand>& dotCommands();

  // Runs one line; false when it failed (the message is already out).
  bool executeLine(std::string_view line);
  bool executeModuleCommand(std::string_view line);
  bool executeDotCommand(std::string_view line);
  bool sendToModule(const std::string& command);
  bool runScriptText(const std::string& name, std::string_view text);
  bool runStream(const std::string& name, std::FILE* in);

  // The dot-commands, one signature for all.
  bool dotDot(const DotCall& call);
  bool dotDump(const DotCall& call);
  bool dotHelp(const DotCall& call);
  bool dotQuit(const DotCall& call);
  bool dotRead(const DotCall& call);
  bool dotSend(const DotCall& call);
  bool dotSvg(const DotCall& call);
  // .dot and .svg: the DOT text of the active graph, with the way if asked.
  bool graphDot(const DotCall& call, std::string* file, std::string* dot);

  void print(std::string_view text);
  void printAnswer(const Answer& answer);
  void reportError(const std::string& message);
  void note(const std::string& message);

  struct Location {
    std::string name;
    std::size_t line;
  };

  ModuleSession& session_;
  ShellSettings settings_;
  std::vector<Location> locations_;  // the scripts being run, innermost last
  std::vector<Progress*> progress_;  // the bars of those runs
  bool quitting_ = false;
};

}  // namespace korvo::shell

#endif  // KORVO_TOOLS_SHELL_SHELL_H_
