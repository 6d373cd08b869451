// Graph: one numbered graph — its links and markers in order of adding, and
// the next free unit number.
//
// Invariants: the lists only grow at their ends, so a position is the order
// of adding (which decides result order and path-search ties); linkKeys()[i]
// holds the units and end flags of links()[i] (links()[i].key() is that
// entry), so that scans over links read 12 bytes a link; every list is kept
// in fixed-size chunks, so that no block the graph asks for grows with it;
// every text an element names lives in the graph's arena and is released
// with the graph; nextUnitNumber() is greater than every unit number 0 or
// above that an element names or that takeNewUnitNumber() handed out.
#ifndef KORVO_GRAPH_GRAPH_H_
#define KORVO_GRAPH_GRAPH_H_

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "graph/arena.h"
#include "graph/element_list.h"
#include "graph/marker.h"
#include "graph/net_link.h"

namespace korvo {

// A pattern slot for an arrow end: there must be no arrow, an arrow, or either.
enum class EndSlot : std::uint8_t { kNoArrow = 0, kArrow = 1, kAny = 2 };

// The slots that every element pattern has, in the commands' order. Texts
// are views: what they point into must outlive the search.
struct ElementPattern {
  std::int32_t unit = -1;  // open when negative
  EndSlot firstEnd = EndSlot::kAny;
  std::optional<std::string_view> label;  // open when absent
  EndSlot secondEnd = EndSlot::kAny;
};

// A GETNET pattern: the shared slots and the second unit.
struct LinkPattern : ElementPattern {
  std::int32_t secondUnit = -1;  // open when negative
};

// A GETMARKER pattern: the shared slots and the value.
struct MarkerPattern : ElementPattern {
  std::optional<std::string_view> value;  // open when absent
};

// How a link was compared with a link pattern: as written, or read from its
// second end (each arrow travelling with its end).
enum class Orientation : std::uint8_t { kStored, kReversed };

// The orientation in which a link with units (first, second) is compared with
// a pattern whose unit slots are `firstSlot` and `secondSlot` (negative means
// open), or none when the units do not fit. The reversed reading is tried
// first, so a self-link on a given unit is read reversed.
std::optional<Orientation> linkOrientation(std::int32_t first, std::int32_t second,
                                           std::int32_t firstSlot, std::int32_t secondSlot);

class Graph {
 public:
  using LinkList = ElementList<NetLink>;
  using MarkerList = ElementList<Marker>;
  using LinkKeyList = ElementList<LinkKey>;

  Graph() = default;
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;

  // Append a new element built from the command's fields; the texts are
  // copied. Raises the unit counter past the unit numbers named. Throws
  // std::bad_alloc, and then the graph is as it was.
  void addLink(std::int32_t unitNumber, bool firstArrow, std::string_view label, bool secondArrow,
               std::int32_t secondUnitNumber);
  void addMarker(std::int32_t unitNumber, bool firstArrow, std::string_view label, bool secondArrow,
                 std::string_view value);

  const LinkList& links() const { return links_; }
  const MarkerList& markers() const { return markers_; }
  const LinkKeyList& linkKeys() const { return linkKeys_; }

  // Hands out the next free unit number and advances the counter, or returns
  // none once the counter has passed the largest 32-bit number (an element
  // named 2147483647), so that no number in use is ever handed out.
  std::optional<std::int32_t> takeNewUnitNumber();

  // The counter, kept 64 bits wide so that "one past 2147483647" exists.
  std::int64_t nextUnitNumber() const { return nextUnitNumber_; }

  // Appends to `*result`, in order of adding, every link that fits
  // `pattern`. A link is compared in the orientation that linkOrientation()
  // picks for the pattern's unit slots, and only there.
  void findLinks(const LinkPattern& pattern, std::vector<const NetLink*>* result) const;

  // Appends to `*result`, in order of adding, every marker that fits
  // `pattern`. A marker's end slots are never swapped.
  void findMarkers(const MarkerPattern& pattern, std::vector<const Marker*>* result) const;

  // Heap bytes that hold the elements' texts, for memory accounting.
  std::size_t textBytes() const { return texts_.bytesReserved(); }

 private:
  void raiseUnitCounter(std::int32_t unitNumber) {
    if (unitNumber >= nextUnitNumber_) nextUnitNumber_ = std::int64_t{unitNumber} + 1;
  }

  Arena texts_;  // declared first: the elements' texts must outlive them
  std::int64_t nextUnitNumber_ = 1;
  LinkKeyList linkKeys_;  // declared before links_: links name their keys
  LinkList links_;
  MarkerList markers_;
};

}  // namespace korvo

#endif  // KORVO_GRAPH_GRAPH_H_
