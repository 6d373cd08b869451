// Console: where the shell's output goes. Answers go to standard output, or
// to the file that .output or .once named; messages go to standard error,
// with FILE:LINE of the script line being run, after taking the progress
// bars of the scripts being run off the terminal.
#ifndef KORVO_TOOLS_SHELL_CONSOLE_H_
#define KORVO_TOOLS_SHELL_CONSOLE_H_

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvo::shell {

class Progress;

class Console {
 public:
  Console() = default;
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // One line of output.
  void print(std::string_view text);
  // Prints `total` lines through `printLine(i)`, stopping at Ctrl-C with a
  // message (starting with `prefix`) that says how many were printed. False
  // then.
  bool printLines(const std::string& prefix, std::size_t total,
                  const std::function<void(std::size_t)>& printLine);
  void reportInterruptedPrintout(const std::string& prefix, std::size_t printed, std::size_t total);
  // A message on standard error, after FILE:LINE of the line being run;
  // a note tells of no failure, but goes the same way.
  void reportError(const std::string& message);
  void note(const std::string& message);
  // Writes out what standard output and the output file hold buffered.
  void flush();

  // The file whose lines are being run, innermost last, for the messages;
  // `bar` (may be null) is that run's progress bar.
  void enter(const std::string& name, Progress* bar);
  void leave();
  std::size_t& line();  // the line of the innermost file
  std::size_t depth() const { return locations_.size(); }

  // .output and .once: the output to `file` ("stdout": standard output),
  // for the next command only when `once`. False (reported) when it cannot
  // be opened, and then the output is standard output.
  bool setOutput(const std::string& name, const std::string& file, bool once);
  // Sends the output to standard output again, closing the file that
  // .output or .once named. Returns false (reported) when writing it failed.
  bool closeOutput();
  // After each command: a .once is over after the next command of its own
  // script, whatever that command runs in turn. False when closing failed.
  bool commandDone();
  // A .once whose script ended before its next command: over.
  void endOnceOutsideItsScript();

 private:
  struct Location {
    std::string name;
    std::size_t line;
    Progress* bar;  // may be null
  };

  // Takes the bars off the terminal until their next redraw, so that other
  // output does not run into them.
  void hideBars();

  std::vector<Location> locations_;  // the scripts being run, innermost last
  std::FILE* out_ = stdout;          // where answers go
  std::string outputName_;           // the file out_ writes, empty: standard output
  bool outputOnce_ = false;          // .once: standard output again after one command
  bool onceSetNow_ = false;          // the command being run is that .once itself
  std::size_t onceDepth_ = 0;        // the script depth of that .once
};

}  // namespace korvo::shell

#endif  // KORVO_TOOLS_SHELL_CONSOLE_H_
