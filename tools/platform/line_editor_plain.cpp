// The line editor without libedit: plain lines from standard input, as on
// Windows.
#include "platform/line_editor.h"

#include <cstdio>
#include <utility>

#include "platform/interrupt.h"

#if defined(_WIN32)
#  include <windows.h>
#endif

namespace korvo::platform {

namespace {

// Whether the read that just failed was cut short by Ctrl-C (taking the
// flag). A Windows console runs the control handler on a thread of its own,
// which may set the flag only just after the read has returned.
bool interruptedRead() {
#if defined(_WIN32)
  for (int wait = 0; wait < 10 && !interruptPending(); ++wait) Sleep(10);
#endif
  return takeInterrupt();
}

}  // namespace

LineEditor::LineEditor(std::string prompt, std::vector<std::string> /*completions*/,
                       std::string historyFile)
    : prompt_(std::move(prompt)), historyFile_(std::move(historyFile)) {}

LineEditor::~LineEditor() = default;

void LineEditor::completeFileNamesAfter(std::vector<std::string> /*commands*/) {}

bool LineEditor::readLine(std::string* line) {
  std::fputs(prompt_.c_str(), stdout);
  std::fflush(stdout);
  line->clear();
  char buffer[4096];
  bool any = false;
  while (true) {
    if (std::fgets(buffer, sizeof buffer, stdin) == nullptr) {
      if (!interruptedRead()) return any;
      // Ctrl-C: the line is dropped, a fresh prompt.
      std::clearerr(stdin);
      line->clear();
      any = false;
      std::fputc('\n', stdout);
      std::fputs(prompt_.c_str(), stdout);
      std::fflush(stdout);
      continue;
    }
    any = true;
    line->append(buffer);
    if (!line->empty() && line->back() == '\n') {
      line->pop_back();
      if (!line->empty() && line->back() == '\r') line->pop_back();
      // Some consoles (Wine's on a terminal) report Ctrl-C without cutting
      // the read short: the line typed around it is dropped all the same,
      // and says so, rather than run or leave the flag to stop the next
      // command at once.
      if (takeInterrupt()) {
        std::fputs("korvo-shell: Ctrl-C: the line was dropped\n", stderr);
        line->clear();
        any = false;
        std::fputs(prompt_.c_str(), stdout);
        std::fflush(stdout);
        continue;
      }
#if defined(_WIN32)
      // A console's end of input, Ctrl-Z then Enter, comes as a byte of its
      // own on a stream read in binary; Ctrl-D then Enter is taken alike,
      // for those used to it (and for Wine's console, which passes it on).
      if (*line == "\x1a" || *line == "\x04") return false;
#endif
      return true;
    }
  }
}

void LineEditor::remember(const std::string& /*line*/) {}

const char* LineEditor::editingSupport() { return "none"; }

}  // namespace korvo::platform
