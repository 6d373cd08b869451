/*
 * Reads the lines of an interactive session in one of two ways, chosen at compile time by
 * KORVO_HAVE_LIBEDIT. With it, the constructor registers the words and a callback with libedit,
 * and readLine() leaves the editing to readline(). Without it, readLine() prints the prompt and
 * joins pieces from fgets(). The words are shared by the whole process, so a second editor
 * replaces those of the first.
 */
#include "platform/line_editor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(KORVO_HAVE_LIBEDIT)
#include <editline/readline.h>

#include <clocale>
#endif

namespace korvo::platform {

#if defined(KORVO_HAVE_LIBEDIT)

namespace {

// libedit calls back through plain functions, so the words live here; there
// is one interactive session per process.
std::vector<std::string> gCompletions;

// Called again and again for one `text`, with `state` 0 the first time; `next` keeps the place
// between calls. Each match is a malloc'ed copy, because libedit frees it.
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

char** complete(const char* text, int start, int /*end*/) {
  rl_attempted_completion_over = 1;   // no file names in place of commands
  rl_completion_append_character = 0;  // "NET(" goes on with a field, not a blank
  return start == 0 ? rl_completion_matches(text, nextCompletion) : nullptr;
}

}  // namespace

LineEditor::LineEditor(std::string prompt, std::vector<std::string> completions)
    : prompt_(std::move(prompt)) {
  std::setlocale(LC_CTYPE, "");
  gCompletions = std::move(completions);
  rl_readline_name = "korvo";
  rl_attempted_completion_function = complete;
  using_history();
}

LineEditor::~LineEditor() { gCompletions.clear(); }

bool LineEditor::readLine(std::string* line) {
  char* text = readline(prompt_.c_str());
  // End of input: `*line` keeps its old content.
  if (text == nullptr) return false;
  line->assign(text);
  std::free(text);
  return true;
}

void LineEditor::remember(const std::string& line) { add_history(line.c_str()); }

const char* LineEditor::editingSupport() { return "libedit"; }

#else

LineEditor::LineEditor(std::string prompt, std::vector<std::string> /*completions*/)
    : prompt_(std::move(prompt)) {}

LineEditor::~LineEditor() = default;

bool LineEditor::readLine(std::string* line) {
  std::fputs(prompt_.c_str(), stdout);
  std::fflush(stdout);
  line->clear();
  char buffer[4096];
  bool any = false;
  // fgets() takes at most 4095 bytes, so a line of 5000 arrives in two pieces and only the second
  // ends in '\n'.
  while (std::fgets(buffer, sizeof buffer, stdin) != nullptr) {
    any = true;
    line->append(buffer);
    if (!line->empty() && line->back() == '\n') {
      line->pop_back();
      if (!line->empty() && line->back() == '\r') line->pop_back();
      return true;
    }
  }
  // A last line without a line end still counts; the next call then returns false.
  return any;
}

void LineEditor::remember(const std::string& /*line*/) {}

const char* LineEditor::editingSupport() { return "none"; }

#endif

}  // namespace korvo::platform
