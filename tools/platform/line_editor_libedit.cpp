// The line editor with libedit: editing, history and completion.
#include "platform/line_editor.h"

#include <editline/readline.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/interrupt.h"

namespace korvo::platform {

namespace {

// libedit calls back through plain functions, so the words live here; there
// is one interactive session per process.
std::vector<std::string> gCompletions;
std::vector<std::string> gFileCommands;

char* nextCompletion(const char* text, int state) {
  static std::size_t next = 0;
  if (state == 0) next = 0;
  const std::size_t length = std::strlen(text);
  while (next < gCompletions.size()) {
    const std::string& word = gCompletions[next++];
    if (word.compare(0, length, text) == 0) return strdup(word.c_str());
  }
  return nullptr;
}

// Whether the word that begins at `start` follows a command that takes a
// file: the line's first word, before `start`, is one of gFileCommands.
bool completesFileName(int start) {
  if (start <= 0 || rl_line_buffer == nullptr) return false;
  const std::string before(rl_line_buffer, static_cast<std::size_t>(start));
  const std::string first = before.substr(0, before.find_first_of(" \t"));
  if (first.size() == before.size()) return false;
  for (const std::string& command : gFileCommands) {
    if (command == first) return true;
  }
  return false;
}

// File names that begin with `text`. One that is a folder ends in "/" and
// the name inside it goes on; after a file, a blank (what may follow it is
// a word of its own). libedit adds the same character after any single
// match, so the folder's "/" is put on here.
char** completeFileName(const char* text) {
  rl_completion_append_character = ' ';
  char** matches = rl_completion_matches(text, rl_filename_completion_function);
  // One match: libedit lists it after the common part, which it inserts.
  if (matches == nullptr || matches[0] == nullptr ||
      (matches[1] != nullptr && matches[2] != nullptr)) {
    return matches;
  }
  std::error_code ignored;
  if (matches[0][0] != '~' && std::filesystem::is_directory(matches[0], ignored)) {
    const std::size_t length = std::strlen(matches[0]);
    if (length > 0 && matches[0][length - 1] != '/') {
      char* longer = static_cast<char*>(std::realloc(matches[0], length + 2));
      if (longer != nullptr) {
        longer[length] = '/';
        longer[length + 1] = '\0';
        matches[0] = longer;
      }
    }
    rl_completion_append_character = 0;
  }
  return matches;
}

char** complete(const char* text, int start, int /*end*/) {
  rl_attempted_completion_over = 1;  // no file names in place of commands
  if (start == 0) {
    rl_completion_append_character = 0;  // "NET(" goes on with a field, not a blank
    return rl_completion_matches(text, nextCompletion);
  }
  if (completesFileName(start)) return completeFileName(text);
  return nullptr;
}

// libedit shows the prompt first and only then puts the terminal into its
// editing mode (and leaves that mode again after each line). Keys that come
// in between, from someone who types at the prompt at once or a program
// that waits for it, would meet the kernel's line discipline instead: echoed
// a second time, an arrow key shown as ^[[A, BackSpace and Ctrl-D taken by
// the kernel. readline() calls this hook after saving the terminal's modes
// (which it restores on return) and before it draws the prompt. With either
// stream not a terminal libedit does not edit and has no modes to enter.
int enterEditingMode() {
  if (rl_instream != nullptr && rl_outstream != nullptr && isatty(fileno(rl_instream)) != 0 &&
      isatty(fileno(rl_outstream)) != 0) {
    rl_prep_terminal(0);
  }
  return 0;
}

}  // namespace

// Lines kept in the history file.
constexpr int kHistoryLines = 1000;

LineEditor::LineEditor(std::string prompt, std::vector<std::string> completions,
                       std::string historyFile)
    : prompt_(std::move(prompt)), historyFile_(std::move(historyFile)) {
  std::setlocale(LC_CTYPE, "");
  // Ctrl-C is the shell's (platform/interrupt.h): libedit leaves SIGINT alone.
  rl_catch_signals = 0;
  gCompletions = std::move(completions);
  rl_readline_name = "korvo";
  rl_attempted_completion_function = complete;
  rl_pre_input_hook = enterEditingMode;
  using_history();
  stifle_history(kHistoryLines);
  if (!historyFile_.empty()) read_history(historyFile_.c_str());
}

LineEditor::~LineEditor() {
  gCompletions.clear();
  gFileCommands.clear();
}

void LineEditor::completeFileNamesAfter(std::vector<std::string> commands) {
  gFileCommands = std::move(commands);
}

bool LineEditor::readLine(std::string* line) {
  char* text = nullptr;
  while ((text = readline(prompt_.c_str())) == nullptr) {
    if (!takeInterrupt()) return false;
    std::fputc('\n', stdout);  // Ctrl-C: the line is dropped, a fresh prompt
  }
  line->assign(text);
  std::free(text);
  return true;
}

void LineEditor::remember(const std::string& line) {
  add_history(line.c_str());
  if (!historyFile_.empty()) write_history(historyFile_.c_str());
}

const char* LineEditor::editingSupport() { return "libedit"; }

}  // namespace korvo::platform
