// The text forms of elements, for the tests only: an element written as the
// command that adds it again, and a text in the quoted form that commands
// read back unchanged.
#ifndef KORVO_TESTS_ELEMENT_TEXT_H_
#define KORVO_TESTS_ELEMENT_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "graph/marker.h"
#include "graph/net_link.h"

namespace korvo::testing {

// `text` in double quotes, escaped as the module writes it in answers.
inline std::string quoteText(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  appendQuoted(quoted, text);
  return quoted;
}

// The fields that both text forms start with: the unit, both ends and the
// label, each followed by "," (e.g. 1,<,"road",>,).
inline void appendUnitEndsAndLabel(std::string& out, std::int32_t unit, std::uint8_t endFlags,
                                   std::string_view label) {
  appendDecimal(out, unit);
  out += (endFlags & kFirstArrow) != 0 ? ",<," : ",-,";
  appendQuoted(out, label);
  out += (endFlags & kSecondArrow) != 0 ? ",>," : ",-,";
}

// NET(unit,<|-,"label",>|-,second unit)
inline std::string textForm(const NetLink& link) {
  std::string text = "NET(";
  appendUnitEndsAndLabel(text, link.unitNumber(), link.endFlags(), link.label());
  appendDecimal(text, link.secondUnitNumber());
  text.push_back(')');
  return text;
}

// MARKER(unit,<|-,"label",>|-,"value")
inline std::string textForm(const Marker& marker) {
  std::string text = "MARKER(";
  appendUnitEndsAndLabel(text, marker.unitNumber(), marker.endFlags(), marker.label());
  appendQuoted(text, marker.value());
  text.push_back(')');
  return text;
}

}  // namespace korvo::testing

#endif  // KORVO_TESTS_ELEMENT_TEXT_H_
