#include "graph/marker.h"

namespace korvo {

std::string Marker::textForm() const {
  std::string text = "MARKER(";
  appendCommonPart(text);
  appendQuoted(text, value());
  text.push_back(')');
  return text;
}

}  // namespace korvo
