#include "graph/graph_element.h"

#include <charconv>

namespace korvo {

void appendQuoted(std::string& out, std::string_view text) {
  out.push_back('"');
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' || text[i] == '"') {
      out.append(text.substr(start, i - start));
      out.push_back('\\');
      start = i;  // the escaped byte itself goes out with the next run
    }
  }
  out.append(text.substr(start));
  out.push_back('"');
}

std::string quoteText(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  appendQuoted(quoted, text);
  return quoted;
}

void appendDecimal(std::string& out, std::int32_t number) {
  char digits[12];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
  out.append(digits, end);
}

void GraphElement::appendUnitEndsAndLabel(std::string& out, std::int32_t unitNumber,
                                    std::uint8_t endFlags) const {
  appendDecimal(out, unitNumber);
  out += (endFlags & kFirstArrow) != 0 ? ",<," : ",-,";
  appendQuoted(out, label());
  out += (endFlags & kSecondArrow) != 0 ? ",>," : ",-,";
}

}  // namespace korvo
