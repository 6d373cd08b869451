// BglPeer: the path question answered with the Boost Graph Library, from the
// workload's directed edges (the links that lead somewhere).
//
// A graph is built per question, as a user without a store of their own
// would do, then one multi-source breadth_first_search from the start units
// records predecessors and stops at the first goal unit it discovers (which
// lies on the lowest level that holds one).
#ifndef KORVO_BENCH_BGL_PEER_H_
#define KORVO_BENCH_BGL_PEER_H_

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "workload.h"

namespace korvo::bench {

enum class BglLayout { kCompressedSparseRow, kAdjacencyList };

// The inputs in the form BGL takes them, prepared once per workload.
struct BglInput {
  explicit BglInput(const Workload& workload);

  std::size_t vertexCount;  // units 1..U are vertices 1..U
  std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
  std::vector<std::uint32_t> startUnits;
  std::vector<std::uint32_t> nearGoalUnits;
  std::vector<std::uint32_t> farGoalUnits;
};

// Builds the graph in `layout` and throws it away; returns its edge count.
std::size_t bglBuild(const BglInput& input, BglLayout layout);

// Builds the graph in `layout` and searches it from the start units to the
// first of `goals`. Returns the chain from a start unit, or empty.
std::vector<std::int32_t> bglWay(const BglInput& input, BglLayout layout,
                                 const std::vector<std::uint32_t>& goals);

// Builds the graph in `layout` and returns how much `heapInUse` grew while
// the graph was held.
std::size_t bglHeldBytes(const BglInput& input, BglLayout layout,
                         const std::function<std::size_t()>& heapInUse);

}  // namespace korvo::bench

#endif  // KORVO_BENCH_BGL_PEER_H_
