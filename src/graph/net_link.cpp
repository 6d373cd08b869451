#include "graph/net_link.h"

namespace korvo {

std::string NetLink::textForm() const {
  std::string text = "NET(";
  appendCommonPart(text, unitNumber(), endFlags());
  appendDecimal(text, secondUnitNumber());
  text.push_back(')');
  return text;
}

}  // namespace korvo
