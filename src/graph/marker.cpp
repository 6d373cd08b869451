#include "graph/marker.h"

namespace korvo {

std::string Marker::textForm() const {
  std::string text = "MARKER(";
  appendUnitEndsAndLabel(text);
  appendQuoted(text, value());
  text.push_back(')');
  return text;
}

}  // namespace korvo
