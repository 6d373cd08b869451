// The arguments of a dot-command: words separated by blanks or tabs; a word
// in double quotes may hold blanks, and inside quotes a backslash takes the
// next byte as it stands ("a \"b\"" is the word a "b").
#ifndef KORVO_TOOLS_SHELL_WORDS_H_
#define KORVO_TOOLS_SHELL_WORDS_H_

#include <string>
#include <string_view>
#include <vector>

namespace korvo::shell {

// Splits `text` into `*words`. Fails with `*error` set on an unclosed quote.
[[nodiscard]] bool splitWords(std::string_view text, std::vector<std::string>* words,
                              std::string* error);

}  // namespace korvo::shell

#endif  // KORVO_TOOLS_SHELL_WORDS_H_
