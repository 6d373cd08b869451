/*
 * Builds a marker's text form, with the value quoted and escaped last.
 */
#include "graph/marker.h"

namespace korvo {

std::string Marker::textForm() const {
  std::string text = "MARKER(";
  appendUnitEndsAndLabel(text, unitNumber_, endFlags_);
  appendQuoted(text, value());
  text.push_back(')');
  return text;
}

}  // namespace korvo
