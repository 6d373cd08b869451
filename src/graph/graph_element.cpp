/*
 * Writes texts and numbers onto the end of an answer string.
 */
#include "graph/graph_element.h"

#include <charconv>

namespace korvo {

void appendQuoted(std::string& out, std::string_view text) {
  out.push_back('"');
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' || text[i] == '"') {
      // For a"b this writes a and a backslash; the quote then leads the final run, "b.
      out.append(text.substr(start, i - start));
      out.push_back('\\');
      start = i;  // the escaped byte itself goes out with the next run
    }
  }
  out.append(text.substr(start));
  out.push_back('"');
}

void appendDecimal(std::string& out, std::int32_t number) {
  // The longest number, -2147483648, takes 11 characters, so the conversion always fits.
  char digits[12];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
  out.append(digits, end);
}

}  // namespace korvo
