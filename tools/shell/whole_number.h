// readWholeNumber: a text that is one decimal number and nothing else, as the
// shell's own arguments and imported fields are read (no blanks, no sign
// other than a leading '-', no overflow).
#ifndef KORVO_TOOLS_SHELL_WHOLE_NUMBER_H_
#define KORVO_TOOLS_SHELL_WHOLE_NUMBER_H_

#include <charconv>
#include <string_view>
#include <system_error>

namespace korvo::shell {

// True, with `*number` set, when all of `text` is one number that fits.
template <typename Number>
bool readWholeNumber(std::string_view text, Number* number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *number);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

}  // namespace korvo::shell

#endif  // KORVO_TOOLS_SHELL_WHOLE_NUMBER_H_
