// Reading the lines of an interactive session: with libedit's line editing,
// history and completion (of command words, and of file names after the
// commands that take one) where the shell was built with it, otherwise plain
// reading from standard input after printing the prompt. A Ctrl-C caught
// at the prompt (platform/interrupt.h) throws the line away and prompts
// again (where the console lets the read go on, at the line's end, with a
// message). History is kept in a file between sessions where libedit is there.
#ifndef KORVO_TOOLS_PLATFORM_LINE_EDITOR_H_
#define KORVO_TOOLS_PLATFORM_LINE_EDITOR_H_

#include <string>
#include <vector>

namespace korvo::platform {

class LineEditor {
 public:
  // `completions`: the words offered for completion at the start of a line.
  // `historyFile`: where the history is read from and kept; empty: none.
  LineEditor(std::string prompt, std::vector<std::string> completions,
             std::string historyFile = {});
  ~LineEditor();
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  // File names complete in the words after any of `commands` (".read"...),
  // where there is completion at all.
  void completeFileNamesAfter(std::vector<std::string> commands);

  // Shows the prompt and reads one line, without its line end, into `*line`.
  // Returns false at the end of input.
  [[nodiscard]] bool readLine(std::string* line);

  // Adds `line` to the history that the arrow keys walk through, and to the
  // history file.
  void remember(const std::string& line);

  // "libedit" or "none": what the shell was built with.
  static const char* editingSupport();

 private:
  std::string prompt_;
  std::string historyFile_;
};

}  // namespace korvo::platform

#endif  // KORVO_TOOLS_PLATFORM_LINE_EDITOR_H_
