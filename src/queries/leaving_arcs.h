// LeavingArcs: the arcs of one path search grouped by their tail — the
// arcs leaving each unit — each with its head and its place in link order.
//
// Arcs run between dense unit ids (see UnitIndex). Grouping first splits the
// arcs by the high bits of their tails into at most 256 runs and then counts
// and places them run by run, so that every pass writes to only a few places
// at a time: a direct scatter over millions of arcs would spend most of its
// time on cache and TLB misses.
//
// Example:
//   LeavingArcs leaving;
//   groupLeavingArcs(ends, index.bias(), index.size(), &leaving);
//   for (auto e = leaving.begin(u); e != leaving.end(u); ++e) visit(leaving.arcs[e].head);
#ifndef KORVO_QUERIES_LEAVING_ARCS_H_
#define KORVO_QUERIES_LEAVING_ARCS_H_

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace korvo {

struct LeavingArc {
  std::uint32_t head;
  std::uint32_t number;  // the arc's place in link order, from 0
};

struct LeavingArcs {
  // The arcs leaving unit u are arcs[offsets[u] .. offsets[u + 1]), in link
  // order.
  std::vector<std::uint32_t> offsets;
  std::unique_ptr<LeavingArc[]> arcs;

  std::uint32_t begin(std::uint32_t unit) const { return offsets[unit]; }
  std::uint32_t end(std::uint32_t unit) const { return offsets[unit + 1]; }
};

// Groups the arcs ends[2k] -> ends[2k + 1], numbered k, by tail into
// `leaving`. An element e of `ends` stands for the unit id e - bias (modulo
// 2^32, see UnitIndex::bias), below `unitCount`; there are fewer than 2^32
// arcs. Throws std::bad_alloc.
void groupLeavingArcs(std::span<const std::uint32_t> ends, std::uint32_t bias,
                      std::uint32_t unitCount, LeavingArcs* leaving);

}  // namespace korvo

#endif  // KORVO_QUERIES_LEAVING_ARCS_H_
