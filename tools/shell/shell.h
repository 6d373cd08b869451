// Shell: runs lines of the script format (see script_format.h) against one
// module session: module commands go to the module and their answers are
// printed; dot-commands are the shell's own, all in one table with one
// signature and one form of usage message.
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

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/line_editor.h"
#include "shell/module_session.h"
#include "shell/text_codec.h"

namespace korvo::shell {

class Progress;
struct DrawingRequest;
struct GraphSnapshot;
struct WayHighlight;

struct ShellSettings {
  bool raw = false;          // --raw: every RecvString text as returned
  bool echo = false;         // --echo: print each command after the prompt
  bool interactive = false;  // a person at a terminal
  bool progress = false;     // standard error is a terminal: bars and summaries
  bool bail = false;         // --bail: a script stops at its first failure
  TextCodec codec;
};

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
  bool quitting() const { return quitting_; }

  // True once --bail (or .bail on) stopped a run at a failure.
  bool bailed() const { return bailed_; }

  // Sends the output to standard output again, closing the file that
  // .output or .once named. Returns false (reported) when writing it failed.
  bool closeOutput();

 private:
  struct DotCommand;
  struct DotCall;
  static const std::vector<DotCommand>& dotCommands();
  static const std::vector<std::string_view>& dotCommandNames();

  // Runs one line; false when it failed or the module ignores it (the
  // message is already out).
  bool executeLine(std::string_view line);
  bool executeModuleCommand(std::string_view line);
  bool executeDotCommand(std::string_view line);
  bool sendToModule(const std::string& command);
  bool runScriptText(const std::string& name, std::string_view text);
  bool runStream(const std::string& name, std::FILE* in);
  // After a line of a script: whether the script goes on.
  bool goesOn(bool lineOk, std::size_t done, std::size_t total);
  // One line of a script (`total` its command count, 0: not known): a
  // comment is only echoed (with --echo); a command is carried out and
  // counted in `*done` and `*ok`. False when the script stops there.
  bool runScriptLine(std::string_view line, std::size_t total, std::size_t* done, bool* ok,
                     Progress* progress);

  // False (reported, with the usage) when a word of a command that takes a
  // FILE looks like an option that the command does not have.
  bool optionsKnown(const DotCall& call);
  // What to try instead of the unknown dot-command `name`, which the names
  // in `starting` begin with; empty or ending in a blank.
  static std::string unknownCommandAdvice(std::string_view name,
                                          const std::vector<std::string_view>& starting);
  // Prints `line` followed by the words of `text`, going on to lines that
  // start with `indent` blanks where the help's width would be passed.
  void printWrapped(std::string line, std::string_view text, std::size_t indent);

  // The dot-commands, one signature for all.
  // .bail, .echo and .timer: "on" or "off" into `*flag`.
  bool setSwitch(const DotCall& call, bool* flag);
  bool dotBail(const DotCall& call);
  bool dotDot(const DotCall& call);
  bool dotDump(const DotCall& call);
  bool dotEcho(const DotCall& call);
  bool dotHelp(const DotCall& call);
  bool dotImport(const DotCall& call);
  bool dotOnce(const DotCall& call);
  bool dotOpen(const DotCall& call);
  bool dotOutput(const DotCall& call);
  bool dotQuit(const DotCall& call);
  bool dotRead(const DotCall& call);
  bool dotSave(const DotCall& call);
  bool dotSend(const DotCall& call);
  bool dotStats(const DotCall& call);
  bool dotSvg(const DotCall& call);
  bool dotTimer(const DotCall& call);

  // .dot and .svg: the file and the DOT text of what the words ask for.
  bool graphDot(const DotCall& call, std::string* file, std::string* dot);
  // The way to draw, from GETWAY; false (reported) when it cannot be had.
  bool wayToDraw(const std::string& name, const DrawingRequest& request,
                 const GraphSnapshot& graph, WayHighlight* way);
  // The part of `graph` to draw; false (reported) when it is too large.
  bool partToDraw(const std::string& name, const DrawingRequest& request,
                  const GraphSnapshot& graph, const WayHighlight& way, GraphSnapshot* part);
  bool writeDump(const std::string& name, const std::string& file);
  // Why a well-formed GETWAY left the reply as it was.
  void explainUnansweredWay(const std::string& command);

  // .output and .once: the output to `file` ("stdout": standard output),
  // for the next command only when `once`. False (reported) when it cannot
  // be opened, and then the output is standard output.
  bool setOutput(const std::string& name, const std::string& file, bool once);
  // A .once whose script ended before its next command: over.
  void endOnceOutsideItsScript();

  void print(std::string_view text);
  // Prints `total` lines through `printLine(i)`, stopping at Ctrl-C with a
  // message (starting with `prefix`) that says how many were printed. False
  // then.
  bool printLines(const std::string& prefix, std::size_t total,
                  const std::function<void(std::size_t)>& printLine);
  void reportInterruptedPrintout(const std::string& prefix, std::size_t printed,
                                 std::size_t total);
  // False when Ctrl-C stopped it.
  bool printAnswer(const std::string& command, const Answer& answer);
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
  bool timer_ = false;        // .timer on: the time of each command
  bool interrupted_ = false;  // Ctrl-C stopped the scripts being run
  bool bailed_ = false;
  std::FILE* out_ = stdout;   // where answers go
  std::string outputName_;    // the file out_ writes, empty: standard output
  bool outputOnce_ = false;   // .once: standard output again after one command
  bool onceSetNow_ = false;   // the command being run is that .once itself
  std::size_t onceDepth_ = 0; // the script depth of that .once
};

}  // namespace korvo::shell

#endif  // KORVO_TOOLS_SHELL_SHELL_H_
