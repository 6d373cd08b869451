// Marker: a labelled value attached to one unit, added by the MARKER command.
#ifndef KORVO_GRAPH_MARKER_H_
#define KORVO_GRAPH_MARKER_H_

#include "graph/graph_element.h"

namespace korvo {

class Marker final : public GraphElement {
 public:
  // Fields in the order of the MARKER command. The texts must outlive the
  // marker. The two end flags are stored and matched exactly like a link's.
  Marker(std::int32_t unitNumber, bool firstArrow, std::string_view label, bool secondArrow,
         std::string_view value)
      : GraphElement(unitNumber, makeEndFlags(firstArrow, secondArrow), label),
        valueData_(value.data()),
        valueSize_(static_cast<std::uint32_t>(value.size())) {}

  // MARKER(unit,<|-,"label",>|-,"value")
  std::string textForm() const override;

  std::string_view value() const { return {valueData_, valueSize_}; }

 private:
  const char* valueData_;
  std::uint32_t valueSize_;
};

}  // namespace korvo

#endif  // KORVO_GRAPH_MARKER_H_
