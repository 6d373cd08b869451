/*
 * Builds a link's text form, ending with the bare second unit number.
 */
#include "graph/net_link.h"

namespace korvo {

std::string NetLink::textForm() const {
  std::string text = "NET(";
  appendUnitEndsAndLabel(text, unitNumber(), endFlags());
  appendDecimal(text, secondUnitNumber());
  text.push_back(')');
  return text;
}

}  // namespace korvo
