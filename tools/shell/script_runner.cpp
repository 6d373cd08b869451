/*
 * Feeds the lines of a file, a stream or a line editor to the runLine_ callback. runText() and
 * runStream() share runScriptLine(), which runs and counts a command and then asks goesOn()
 * whether to continue. The flags interrupted_, bailed_ and quitting_ belong to the runner and not
 * to one script, so when a script runs inside another, a stop in the inner one also ends the outer
 * one after its current line. runInteractive() clears the first two before each line, so a stopped
 * script does not hold up the next.
 */
#include "shell/script_runner.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/interrupt.h"
#include "shell/file_text.h"
#include "shell/progress.h"
#include "shell/script_format.h"

namespace korvo::shell {
namespace {

constexpr std::size_t kMaxScriptDepth = 32;

}  // namespace

ScriptRunner::ScriptRunner(Console& console, const ShellSettings& settings, LineRunner runLine)
    : console_(console), settings_(settings), runLine_(std::move(runLine)) {}

bool ScriptRunner::runFile(const std::string& path) {
  if (path == "-") return runStream("<stdin>", stdin);
  std::string text;
  std::string error;
  if (!readWholeFile(path, &text, &error)) {
    console_.reportError("cannot read '" + path + "': " + error);
    return false;
  }
  return runText(path, text);
}

bool ScriptRunner::goesOn(bool lineOk, std::size_t done, std::size_t total) {
  if (platform::takeInterrupt()) {
    interrupted_ = true;
    std::string counted = std::to_string(done) + " of " + std::to_string(total);
    // runStream() passes 0 because it cannot know the total; the message then says "12" and not
    // "12 of 0".
    if (total == 0) counted = std::to_string(done);
    console_.reportError("interrupted: stopped after this line (" + counted +
                         " commands run); the graphs stay as they are");
  }
  if (!lineOk && settings_.bail) {
    bailed_ = true;
    return false;
  }
  return !interrupted_ && !bailed_ && !quitting_;
}

bool ScriptRunner::runText(const std::string& name, std::string_view text) {
  // Ends a script that reads itself before the recursion uses up the stack.
  if (console_.depth() >= kMaxScriptDepth) {
    console_.reportError("scripts nested more than " + std::to_string(kMaxScriptDepth) +
                         " deep (does a script .read itself?)");
    return false;
  }
  text = withoutByteOrderMark(text);
  // The text is walked twice: first to count the commands for the progress bar, then to run them.
  std::size_t total = 0;
  std::size_t at = 0;
  std::string_view line;
  while (nextLine(text, &at, &line)) total += isCommandLine(line) ? 1 : 0;

  Progress progress(name, total, settings_.progress);
  console_.enter(name, &progress);
  bool ok = true;
  std::size_t done = 0;
  at = 0;
  while (nextLine(text, &at, &line)) {
    // Comments and empty lines count too, so that messages name the line as an editor shows it.
    ++console_.line();
    if (!runScriptLine(line, total, &done, &ok, &progress)) break;
  }
  console_.leave();
  console_.endOnceOutsideItsScript();
  progress.finish(done);
  // An interrupt makes the result false even if every line that ran succeeded.
  return ok && !interrupted_;
}

bool ScriptRunner::runStream(const std::string& name, std::FILE* in) {
  console_.enter(name, nullptr);
  bool ok = true;
  std::string line;
  bool more = true;
  std::size_t done = 0;
  while (more) {
    line.clear();
    int c = 0;
    while ((c = std::getc(in)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
    if (c == EOF) {
      more = false;
      // Nothing stands between the last line break and the end of input, so there is no line to
      // run; a last line without a break is still run.
      if (line.empty()) break;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only the first line can hold the byte order mark, and the counter raised here is 1 just for
    // that line.
    const std::string_view text =
        ++console_.line() == 1 ? withoutByteOrderMark(line) : std::string_view(line);
    if (!runScriptLine(text, 0, &done, &ok, nullptr)) break;
  }
  // getc() returns EOF for a failed read as well as at the end of input; ferror() tells them
  // apart.
  if (std::ferror(in) != 0 && !interrupted_) {
    console_.reportError("cannot read " + name + ": " + std::strerror(errno));
    ok = false;
  }
  console_.leave();
  console_.endOnceOutsideItsScript();
  return ok && !interrupted_;
}

bool ScriptRunner::runScriptLine(std::string_view line, std::size_t total, std::size_t* done,
                                 bool* ok, Progress* progress) {
  if (!isCommandLine(line)) {
    if (settings_.echo) console_.print(line);
    return true;
  }
  // The line runs before `*ok` is combined with its result, so an earlier failure does not keep
  // later lines from running.
  const bool lineOk = runLine_(line);
  *ok = *ok && lineOk;
  ++*done;
  if (progress != nullptr) progress->update(*done);
  return goesOn(lineOk, *done, total);
}

void ScriptRunner::runInteractive(platform::LineEditor& editor) {
  std::string line;
  while (!quitting_ && editor.readLine(&line)) {
    if (!line.empty()) editor.remember(line);
    interrupted_ = false;
    bailed_ = false;
    if (isCommandLine(line)) runLine_(line);
    platform::takeInterrupt();  // one that came during a lone command is spent
    console_.flush();
  }
}

}  // namespace korvo::shell
