// Marker: a labelled value attached to one unit, added by the MARKER command.
#ifndef KORVO_GRAPH_MARKER_H_
#define KORVO_GRAPH_MARKER_H_

#include "graph/graph_element.h"

namespace korvo {

class Marker final : public GraphElement {
 public:
  // Fields in the order of the MARKER command; the texts are stored in the
  // graph's arena and must outlive the marker. The two end flags are stored
  // and matched exactly like a link's.
  Marker(std::int32_t unitNumber, bool firstArrow, StoredText label, bool secondArrow,
         StoredText value) noexcept
      : GraphElement(label),
        value_(value),
        unitNumber_(unitNumber),
        endFlags_(makeEndFlags(firstArrow, secondArrow)) {}

  std::int32_t unitNumber() const { return unitNumber_; }
  std::uint8_t endFlags() const { return endFlags_; }
  bool firstArrow() const { return (endFlags_ & kFirstArrow) != 0; }
  bool secondArrow() const { return (endFlags_ & kSecondArrow) != 0; }
  std::string_view value() const { return value_.view(); }
  // The value as stored, for scans that tell apart values they have met by
  // their storage.
  StoredText storedValue() const { return value_; }

 private:
  StoredText value_;
  std::int32_t unitNumber_;
  std::uint8_t endFlags_;
};

}  // namespace korvo

#endif  // KORVO_GRAPH_MARKER_H_
