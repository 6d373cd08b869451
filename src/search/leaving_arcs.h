// LeavingArcs: the arcs of one path search grouped by their tail (the arcs
// leaving each unit), each as its head's id alone, built straight from the
// graph's link keys. Which link an arc came from is not kept: the walk back
// finds its links by a pass over the keys (see grouped_wave.cpp), and the
// wave's working data is 4 bytes an arc less.
//
// An arc is a link that leads from one unit to another (see arcOf); its tail
// and head are dense ids of a WaveIndex. The groups are built by counting
// (one pass over the links, which also fills a hashed index, counting by
// place until the index is sealed) and placing (one pass backwards, so that
// each group keeps link order), in chunked arrays: 4 bytes an arc and 4 a
// unit, with no block larger than a chunk. Hashed in order, places are ids,
// so the counting inserts only the tails and the placing the heads.
//
// Example:
//   LeavingArcs leaving;
//   groupLeavingArcs(graph.linkKeys(), starts, index, arcCount, chunkBytes, &leaving);
//   for (auto e = leaving.offsets[u]; e != leaving.offsets[u + 1]; ++e) {
//     visit(leaving.arcs[e].head);
//   }
#ifndef KORVO_SEARCH_LEAVING_ARCS_H_
#define KORVO_SEARCH_LEAVING_ARCS_H_

#include <cstdint>

#include "graph/graph.h"
#include "search/wave_index.h"
#include "search/way_ends.h"
#include "search/way_search_storage.h"

namespace korvo {

struct LeavingArc {
  std::uint32_t head;
};

struct LeavingArcs {
  // The arcs leaving unit u are arcs[offsets[u] .. offsets[u + 1]), in link
  // order.
  ChunkedArray<std::uint32_t> offsets;
  ChunkedArray<LeavingArc> arcs;
};

// Groups the `arcCount` arcs of `keys` by tail into `leaving`. `index` is an
// offset table that covers every unit of an arc and of `starts`, or an
// unsealed one with hashed numbers, into which the arcs' units and `starts`
// are inserted here (ranked: each arc's tail and head in link order, then
// `starts`; in order: the tails in link order, `starts`, then the heads from
// the last link back), and which is then sealed (made again larger when it
// fills). There are fewer than 2^32 links. Throws std::bad_alloc.
void groupLeavingArcs(const LinkKeys& keys, const ChunkedArray<std::int32_t>& starts,
                      WaveIndex& index, std::size_t arcCount, std::size_t chunkBytes,
                      LeavingArcs* leaving);

// Inserts into an empty `index` of the shape that groupLeavingArcs left
// (WaveIndex::like) the units that it inserted, in its order, and seals
// it: every unit gets the id it had there, for a search that dropped its
// index while the wave ran.
void indexGroupedUnits(const LinkKeys& keys, const ChunkedArray<std::int32_t>& starts,
                       WaveIndex* index);

}  // namespace korvo

#endif  // KORVO_SEARCH_LEAVING_ARCS_H_
