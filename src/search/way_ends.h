// WayEnds: the units of the start and goal markers of one path search,
// collected by one pass over the markers, in marker order (a unit named by
// several markers occurs several times), and the same as sets of distinct
// units: they are the waves' first levels, which the searches test and
// never copy into their tables of units touched.
#ifndef KORVO_SEARCH_WAY_ENDS_H_
#define KORVO_SEARCH_WAY_ENDS_H_

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "graph/graph.h"
#include "search/unit_set.h"
#include "search/way_search_storage.h"

namespace korvo {

using LinkKeys = Graph::LinkKeyList;

// Whether two texts are the same, compared in place: marker values are
// mostly a few bytes, and most differ from the one asked for in length or
// in their first byte.
inline bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

struct WayEnds {
  ChunkedArray<std::int32_t> starts;
  ChunkedArray<std::int32_t> goals;
  // Made only when both lists have units (a search runs).
  UnitSet startSet;
  UnitSet goalSet;

  WayEnds(const Graph& graph, std::string_view startValue, std::string_view goalValue,
          std::size_t chunkBytes)
      : starts(0, chunkBytes), goals(0, chunkBytes) {
    const Graph::MarkerList& markers = graph.markers();
    // The graph keeps a text it has just stored once, so markers mostly
    // share their values' storage: the verdict on the last value is kept by
    // its storage, which is compared without reading the bytes. Units are
    // gathered a block at a time into local arrays, which no store of the
    // scan can alias, so the loop keeps its state in registers and takes no
    // branch on the verdict. The scan starts from the empty value's.
    StoredText lastValue;
    // Bit 0: a start value, bit 1: a goal value; both when they are equal.
    unsigned verdict = (startValue.empty() ? 1u : 0u) | (goalValue.empty() ? 2u : 0u);
    constexpr std::size_t kScanBlock = 256;
    std::array<std::int32_t, kScanBlock> startBlock;
    std::array<std::int32_t, kScanBlock> goalBlock;
    for (std::size_t c = 0; c < markers.chunkCount(); ++c) {
      const std::span<const Marker> chunk = markers.chunk(c);
      for (std::size_t begin = 0; begin < chunk.size(); begin += kScanBlock) {
        const std::size_t n = std::min(kScanBlock, chunk.size() - begin);
        std::size_t startCount = 0;
        std::size_t goalCount = 0;
        for (std::size_t i = 0; i < n; ++i) {
          const Marker& marker = chunk[begin + i];
          const StoredText stored = marker.storedValue();
          if (!stored.sameStorage(lastValue)) {
            lastValue = stored;
            const std::string_view value = marker.value();
            verdict =
                (sameText(value, startValue) ? 1u : 0u) | (sameText(value, goalValue) ? 2u : 0u);
          }
          startBlock[startCount] = marker.unitNumber();
          startCount += verdict & 1u;
          goalBlock[goalCount] = marker.unitNumber();
          goalCount += verdict >> 1;
        }
        starts.append(startBlock.data(), startCount);
        goals.append(goalBlock.data(), goalCount);
      }
    }
    if (starts.size() == 0 || goals.size() == 0) return;
    startSet = UnitSet(starts, chunkBytes);
    goalSet = UnitSet(goals, chunkBytes);
  }

  // The answer on level 1, when the waves meet there: the smallest start
  // unit that is a goal unit. Whether there is one is tested from the
  // smaller side first (one goal against 1000 starts: one lookup).
  std::optional<std::int32_t> smallestStartGoal() const {
    if (goals.size() < starts.size()) {
      bool any = false;
      for (std::size_t i = 0; i < goals.size() && !any; ++i) any = startSet.contains(goals[i]);
      if (!any) return std::nullopt;
    }
    std::optional<std::int32_t> found;
    for (std::size_t i = 0; i < starts.size(); ++i) {
      const std::int32_t unit = starts[i];
      if ((!found || unit < *found) && goalSet.contains(unit)) found = unit;
    }
    return found;
  }
};

// Whether the link keyed `key` leads from one unit to another, and if so,
// from `*tail` to `*head`. A link with no arrow or with two never leads
// anywhere, and one from a unit to itself never changes a level or a choice.
// Free of branches on the arrows, which are random.
inline bool arcOf(const LinkKey& key, std::int32_t* tail, std::int32_t* head) {
  const bool backwards = key.endFlags == kFirstArrow;
  const auto first = static_cast<std::uint32_t>(key.unitNumber);
  const auto second = static_cast<std::uint32_t>(key.secondUnitNumber);
  const std::uint32_t swap = (first ^ second) & (0u - static_cast<std::uint32_t>(backwards));
  *tail = static_cast<std::int32_t>(first ^ swap);
  *head = static_cast<std::int32_t>(second ^ swap);
  // Bitwise, not short-circuit, so that no branch is taken on the flags.
  const unsigned oneArrow =
      static_cast<unsigned>(backwards) | static_cast<unsigned>(key.endFlags == kSecondArrow);
  return (oneArrow & static_cast<unsigned>(first != second)) != 0;
}

inline std::int32_t tailOf(const LinkKey& key) {
  std::int32_t tail = 0;
  std::int32_t head = 0;
  arcOf(key, &tail, &head);
  return tail;
}

inline std::int32_t headOf(const LinkKey& key) {
  std::int32_t tail = 0;
  std::int32_t head = 0;
  arcOf(key, &tail, &head);
  return head;
}

}  // namespace korvo

#endif  // KORVO_SEARCH_WAY_ENDS_H_
