// GroupedArcs: the arcs of one path search grouped by one of their ends:
// by tail (the arcs leaving each unit, each as its head's id) or by head
// (the arcs entering each unit, each as its tail's id), built straight from
// the graph's link keys. Which link an arc came from is not kept: each group
// keeps link order, which is all the walk back's tie rule asks, and the
// wave's working data is 4 bytes an arc less.
//
// An arc is a link that leads from one unit to another (see arcOf); its tail
// and head are dense ids of a UnitIndex. The groups are built by counting
// (one pass over the links, which also fills a hashed index) and placing
// (one pass backwards, so that each group keeps link order), in chunked
// arrays: 4 bytes an arc and 4 a unit, with no block larger than a chunk.
//
// Example:
//   GroupedArcs leaving;
//   groupArcs(graph.linkKeys(), index, arcCount, ArcGroups::kByTail, chunkBytes, &leaving);
//   for (auto e = leaving.offsets[u]; e != leaving.offsets[u + 1]; ++e) {
//     visit(leaving.arcs[e].other);
//   }
#ifndef KORVO_SEARCH_GROUPED_ARCS_H_
#define KORVO_SEARCH_GROUPED_ARCS_H_

#include <cstdint>

#include "graph/graph.h"
#include "search/unit_index.h"
#include "search/way_ends.h"
#include "search/way_search_storage.h"

namespace korvo {

// Which end of an arc its group is by.
enum class ArcGroups { kByTail, kByHead };

struct GroupedArc {
  std::uint32_t other;  // the end the group is not by
};

struct GroupedArcs {
  // The arcs of unit u's group are arcs[offsets[u] .. offsets[u + 1]), in
  // link order.
  ChunkedArray<std::uint32_t> offsets;
  ChunkedArray<GroupedArc> arcs;
};

// Groups the `arcCount` arcs of `keys` by the end `by` into `grouped`.
// `index` is an offset table that covers every unit of an arc, or one with
// hashed numbers, into which the arcs' units are inserted here (in one pass
// with the counting; in link order, tail before head, whichever the groups
// are by). There are fewer than 2^32 links. Throws std::bad_alloc.
void groupArcs(const LinkKeys& keys, UnitIndex& index, std::size_t arcCount, ArcGroups by,
               std::size_t chunkBytes, GroupedArcs* grouped);

}  // namespace korvo

#endif  // KORVO_SEARCH_GROUPED_ARCS_H_
