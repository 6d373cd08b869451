// BglPeer: the path question answered with the Boost Graph Library, from the
// workload's directed edges (the links that lead somewhere).
//
// The peer gets its best setup: the edges already in memory as pairs of
// 32-bit vertex ids, the vertex count known in advance, and a graph with
// 32-bit vertex and edge indexes. A graph is built per question, as a user
// without a store of their own would do (the compressed-row build is a
// counting sort of the edges by source), then one multi-source
// breadth_first_search from the start units records predecessors and stops
// at the first goal unit it discovers (which lies on the lowest level that
// holds one). So bglWay times build plus search; BglPrebuilt::way the search
// alone, on a graph built once.
#ifndef KORVO_BENCH_BGL_PEER_H_
#define KORVO_BENCH_BGL_PEER_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "workload.h"

namespace korvo::bench {

enum class BglLayout { kCompressedSparseRow, kAdjacencyList };

// The inputs in the form BGL takes them, prepared once per workload (whose
// units must be packed: 1..unitCount).
struct BglInput {
  explicit BglInput(const Workload& workload);

  std::size_t vertexCount;  // units 1..U are vertices 1..U
  std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
  std::vector<std::uint32_t> startUnits;
  std::vector<std::uint32_t> nearGoalUnits;
  std::vector<std::uint32_t> farGoalUnits;
  std::vector<std::uint32_t> midGoalUnits;
};

// Builds the graph in `layout` and throws it away; returns its edge count.
std::size_t bglBuild(const BglInput& input, BglLayout layout);

// Builds the graph in `layout` and searches it from the start units to the
// first of `goals`. Returns the chain from a start unit, or empty.
std::vector<std::int32_t> bglWay(const BglInput& input, BglLayout layout,
                                 const std::vector<std::uint32_t>& goals);

// A compressed-row graph built once, for timing the search alone.
class BglPrebuilt {
 public:
  // `input` must outlive this.
  explicit BglPrebuilt(const BglInput& input);
  ~BglPrebuilt();
  BglPrebuilt(const BglPrebuilt&) = delete;
  BglPrebuilt& operator=(const BglPrebuilt&) = delete;

  // As bglWay, without the build.
  std::vector<std::int32_t> way(const std::vector<std::uint32_t>& goals) const;

 private:
  struct Graph;
  const BglInput& input_;
  std::unique_ptr<Graph> graph_;
};

// Builds the graph in `layout` and returns how much `heapInUse` grew while
// the graph was held.
std::size_t bglHeldBytes(const BglInput& input, BglLayout layout,
                         const std::function<std::size_t()>& heapInUse);

}  // namespace korvo::bench

#endif  // KORVO_BENCH_BGL_PEER_H_
