/*
 * Sends answers to out_, which is standard output or a file, and messages to standard error. A
 * stack of running scripts supplies the place named in messages, the bars to hide and the depth
 * that decides how long a .once lasts. setOutput() starts a .once, commandDone() ends it after the
 * right command, and closeOutput() is the shared way back to standard output.
 */
#include "shell/console.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/interrupt.h"
#include "shell/progress.h"

namespace korvo::shell {

Console::~Console() {
  if (out_ != stdout) static_cast<void>(closeOutput());
}

void Console::print(std::string_view text) {
  hideBars();
  std::fwrite(text.data(), 1, text.size(), out_);
  std::fputc('\n', out_);
}

bool Console::printLines(const std::string& prefix, std::size_t total,
                         const std::function<void(std::size_t)>& printLine) {
  for (std::size_t i = 0; i < total; ++i) {
    if (platform::interruptPending()) {
      reportInterruptedPrintout(prefix, i, total);
      return false;
    }
    printLine(i);
  }
  return true;
}

void Console::reportInterruptedPrintout(const std::string& prefix, std::size_t printed,
                                        std::size_t total) {
  reportError(prefix + "interrupted: " + std::to_string(printed) + " of " + std::to_string(total) +
              (total == 1 ? " line" : " lines") + " printed; the graph stays as it is");
}

void Console::reportError(const std::string& message) {
  hideBars();
  // Answers printed so far go out first, so that the message appears after them where both reach
  // the same terminal.
  flush();
  std::string where;
  if (!locations_.empty()) {
    where = locations_.back().name + ":" + std::to_string(locations_.back().line) + ": ";
  }
  std::fprintf(stderr, "korvo-shell: %s%s\n", where.c_str(), message.c_str());
}

void Console::hideBars() {
  for (const Location& location : locations_) {
    if (location.bar != nullptr) location.bar->hide();
  }
}

void Console::note(const std::string& message) { reportError(message); }

void Console::flush() {
  std::fflush(out_);
  std::fflush(stdout);
}

void Console::enter(const std::string& name, Progress* bar) {
  locations_.push_back({name, 0, bar});
}

void Console::leave() { locations_.pop_back(); }

// The reference points into the vector, so a later enter() can invalidate it; it also needs a
// script entered and not yet left.
std::size_t& Console::line() { return locations_.back().line; }

bool Console::setOutput(const std::string& name, const std::string& file, bool once) {
  if (file.starts_with("|")) {
    reportError(name + ": answers go to files only, never to a program ('" + file + "')");
    return false;
  }
  // The file before closed first: it may be the one named now.
  const bool closed = closeOutput();
  if (file == "stdout") return closed;
  std::FILE* opened = std::fopen(file.c_str(), "wb");
  if (opened == nullptr) {
    reportError(name + ": cannot write '" + file + "': " + std::strerror(errno) +
                "; the answers go to standard output");
    return false;
  }
  out_ = opened;
  outputName_ = file;
  outputOnce_ = once;
  // commandDone() also runs after the .once itself; this flag makes it pass over that one call.
  onceSetNow_ = once;
  onceDepth_ = locations_.size();
  return closed;
}

bool Console::closeOutput() {
  outputOnce_ = false;
  if (out_ == stdout) return true;
  // out_ is put back before a failure is reported, since reportError() flushes out_ and must not
  // touch a closed file.
  std::FILE* file = std::exchange(out_, stdout);
  const std::string name = std::exchange(outputName_, std::string());
  const bool failed = std::ferror(file) != 0;
  const int writeError = errno;
  // fclose() stands first so that it runs even after an earlier write error.
  if (std::fclose(file) != 0 || failed) {
    reportError("cannot write the answers to '" + name +
                "': " + std::strerror(failed ? writeError : errno));
    return false;
  }
  return true;
}

bool Console::commandDone() {
  if (onceSetNow_) {
    onceSetNow_ = false;
    return true;
  }
  // With a .once at depth 1 whose next command runs a script, the commands at depth 2 leave the
  // file open; it closes when that command itself is done at depth 1.
  if (outputOnce_ && locations_.size() <= onceDepth_) return closeOutput();
  return true;
}

void Console::endOnceOutsideItsScript() {
  if (outputOnce_ && locations_.size() < onceDepth_) static_cast<void>(closeOutput());
}

}  // namespace korvo::shell
