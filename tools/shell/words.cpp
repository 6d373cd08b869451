/*
 * Splits text in one left-to-right pass over a single index, so words finished before an error
 * stay in the output.
 */
#include "shell/words.h"

namespace korvo::shell {

bool splitWords(std::string_view text, std::vector<std::string>* words, std::string* error) {
  words->clear();
  std::size_t at = 0;
  while (true) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    if (at == text.size()) return true;
    std::string word;
    if (text[at] == '"') {
      bool closed = false;
      for (++at; at < text.size(); ++at) {
        char c = text[at];
        if (c == '"') {
          closed = true;
          ++at;
          break;
        }
        // The escaped byte skips the quote test above, so \" adds a quote without ending the word;
        // a backslash as the last byte stands for itself.
        if (c == '\\' && at + 1 < text.size()) c = text[++at];
        word.push_back(c);
      }
      if (!closed) {
        *error = "a quoted word is not closed";
        return false;
      }
      // Without this check, "a"b would split into the two words a and b.
      if (at < text.size() && text[at] != ' ' && text[at] != '\t') {
        *error = "a quoted word must be followed by a blank";
        return false;
      }
    } else {
      while (at < text.size() && text[at] != ' ' && text[at] != '\t') word.push_back(text[at++]);
    }
    // An empty pair of quotes also gets here and adds an empty word.
    words->push_back(std::move(word));
  }
}

}  // namespace korvo::shell
