// LeavingArcs: the arcs of one path search grouped by their tail (the arcs
// leaving each unit), each with its head's id and its link's place in link
// order, built straight from the graph's link keys.
//
// An arc is a link that leads from one unit to another (see arcOf); its tail
// and head are dense ids of a UnitIndex. The groups are built by counting
// (one pass over the links, which also fills a hashed index) and placing
// (one pass backwards, so that each group keeps link order), in chunked
// arrays: 8 bytes an arc and 4 a unit, with no block larger than a chunk.
//
// Example:
//   LeavingArcs leaving;
//   groupLeavingArcs(graph.linkKeys(), index, arcCount, chunkBytes, &leaving);
//   for (auto e = leaving.begin(u); e != leaving.end(u); ++e) visit(leaving.arcs[e].head);
#ifndef KORVO_SEARCH_LEAVING_ARCS_H_
#define KORVO_SEARCH_LEAVING_ARCS_H_

#include <cstdint>

#include "graph/graph.h"
#include "search/unit_index.h"
#include "search/way_search_storage.h"

namespace korvo {

using LinkKeys = Graph::LinkKeyList;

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

struct LeavingArc {
  std::uint32_t head;
  std::uint32_t link;  // the link's place in link order
};

struct LeavingArcs {
  // The arcs leaving unit u are arcs[offsets[u] .. offsets[u + 1]), in link
  // order.
  ChunkedArray<std::uint32_t> offsets;
  ChunkedArray<LeavingArc> arcs;

  std::uint32_t begin(std::uint32_t unit) const { return offsets[unit]; }
  std::uint32_t end(std::uint32_t unit) const { return offsets[unit + 1]; }
};

// Groups the `arcCount` arcs of `keys` by tail into `leaving`. `index` is an
// offset table that covers every unit of an arc, or a hashed index, into
// which the arcs' units are inserted here (in one pass with the counting).
// There are fewer than 2^32 links. Throws std::bad_alloc.
void groupLeavingArcs(const LinkKeys& keys, UnitIndex& index, std::size_t arcCount,
                      std::size_t chunkBytes, LeavingArcs* leaving);

}  // namespace korvo

#endif  // KORVO_SEARCH_LEAVING_ARCS_H_
