/*
 * Turns a workload's directed edges into Boost graphs and finds shortest chains in them by
 * breadth-first search. Both layouts share one search template, which leaves the library's loop by
 * exception and rebuilds the chain from recorded predecessors. The input is converted to unsigned
 * ids up front, so the build and search functions can reuse it without changing it.
 */
#include "bgl_peer.h"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/breadth_first_search.hpp>
#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/two_bit_color_map.hpp>
#include <boost/pending/queue.hpp>

namespace korvo::bench {
namespace {

// 32-bit vertex and edge indexes: the fastest build of the ones we tried
// (the default 64-bit indexes move half as much again).
using CsrGraph =
    boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, boost::no_property,
                                       boost::no_property, std::uint32_t, std::uint32_t>;
using AdjacencyGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS>;

// Thrown by the visitor and caught in search, carrying the vertex where the walk back begins.
struct GoalReached {
  std::size_t vertex;
};

// Records each vertex's predecessor on its tree edge and stops the search
// (by throwing, the library's own way out) at the first goal discovered.
template <typename Graph>
class WayVisitor : public boost::default_bfs_visitor {
 public:
  using Vertex = typename boost::graph_traits<Graph>::vertex_descriptor;
  using Edge = typename boost::graph_traits<Graph>::edge_descriptor;

  // The library copies visitors by value, so the state sits behind pointers: every copy writes to
  // the same vectors, which must outlive the search.
  WayVisitor(std::vector<Vertex>* predecessor, const std::vector<char>* isGoal)
      : predecessor_(predecessor), isGoal_(isGoal) {}

  void tree_edge(Edge e, const Graph& g) const {
    (*predecessor_)[boost::target(e, g)] = boost::source(e, g);
  }
  // For a vertex reached by an edge, tree_edge has already run, so its predecessor is set before
  // the throw. Start units are discovered too: one that is also a goal gives a chain of one.
  void discover_vertex(Vertex v, const Graph&) const {
    if ((*isGoal_)[v] != 0) throw GoalReached{v};
  }

 private:
  std::vector<Vertex>* predecessor_;
  const std::vector<char>* isGoal_;
};

// `g` must be built from `input`, whose vertex count sizes the arrays below; goals index them
// unchecked.
template <typename Graph>
std::vector<std::int32_t> search(const Graph& g, const BglInput& input,
                                 const std::vector<std::uint32_t>& goals) {
  using Vertex = typename boost::graph_traits<Graph>::vertex_descriptor;
  const std::size_t n = input.vertexCount;
  std::vector<char> isGoal(n, 0);
  for (std::uint32_t u : goals) isGoal[u] = 1;
  std::vector<Vertex> predecessor(n);
  // Being its own predecessor marks the end of a chain. Start units keep that mark, as they are
  // colored before any edge is examined.
  for (std::size_t v = 0; v < n; ++v) predecessor[v] = static_cast<Vertex>(v);
  // Two bits a vertex: the smallest color map the library offers.
  const auto index = boost::get(boost::vertex_index, g);
  boost::two_bit_color_map<decltype(index)> color(n, index);
  boost::queue<Vertex> queue;
  std::vector<Vertex> sources(input.startUnits.begin(), input.startUnits.end());
  try {
    boost::breadth_first_search(g, sources.begin(), sources.end(), queue,
                                WayVisitor<Graph>(&predecessor, &isGoal), color);
  } catch (const GoalReached& reached) {
    std::vector<std::int32_t> chain;
    // With edges 1->4 and 4->7, start 1 and goal 7, this collects 7, 4, 1; the reversed copy
    // returns 1, 4, 7.
    for (Vertex v = static_cast<Vertex>(reached.vertex);; v = predecessor[v]) {
      chain.push_back(static_cast<std::int32_t>(v));
      if (predecessor[v] == v) break;  // a start unit
    }
    return {chain.rbegin(), chain.rend()};
  }
  return {};
}

CsrGraph buildCsr(const BglInput& input) {
  // Multi-pass reads the edge range more than once, which a vector's iterators allow, and leaves
  // it unsorted for the next build.
  return CsrGraph(boost::edges_are_unsorted_multi_pass, input.edges.begin(), input.edges.end(),
                  input.vertexCount);
}

AdjacencyGraph buildAdjacency(const BglInput& input) {
  return AdjacencyGraph(input.edges.begin(), input.edges.end(), input.vertexCount);
}

std::vector<std::uint32_t> unsignedUnits(const std::vector<std::int32_t>& units) {
  return {units.begin(), units.end()};
}

}  // namespace

// Five units make six vertices, 0 to 5, with 0 unused. The braces on farGoalUnits make a list of
// one unit; parentheses would make that many zeros.
BglInput::BglInput(const Workload& workload)
    : vertexCount(static_cast<std::size_t>(workload.unitCount) + 1),
      startUnits(unsignedUnits(workload.startUnits)),
      nearGoalUnits(unsignedUnits(workload.nearGoalUnits)),
      farGoalUnits{static_cast<std::uint32_t>(workload.farGoalUnit)},
      midGoalUnits(unsignedUnits(workload.midGoalUnits)) {
  edges.reserve(workload.edges.size());
  for (const DirectedEdge& e : workload.edges) {
    edges.emplace_back(static_cast<std::uint32_t>(e.from), static_cast<std::uint32_t>(e.to));
  }
}

std::size_t bglBuild(const BglInput& input, BglLayout layout) {
  if (layout == BglLayout::kCompressedSparseRow) return boost::num_edges(buildCsr(input));
  return boost::num_edges(buildAdjacency(input));
}

std::vector<std::int32_t> bglWay(const BglInput& input, BglLayout layout,
                                 const std::vector<std::uint32_t>& goals) {
  if (layout == BglLayout::kCompressedSparseRow) return search(buildCsr(input), input, goals);
  return search(buildAdjacency(input), input, goals);
}

// Defined here to keep Boost out of the header.
struct BglPrebuilt::Graph {
  CsrGraph csr;
};

BglPrebuilt::BglPrebuilt(const BglInput& input)
    : input_(input), graph_(std::make_unique<Graph>(Graph{buildCsr(input)})) {}

// Must follow Graph's definition, because unique_ptr needs the complete type to delete it.
BglPrebuilt::~BglPrebuilt() = default;

std::vector<std::int32_t> BglPrebuilt::way(const std::vector<std::uint32_t>& goals) const {
  // Colors, predecessors and queue are allocated afresh per call, so their cost counts as search
  // time.
  return search(graph_->csr, input_, goals);
}

std::size_t bglHeldBytes(const BglInput& input, BglLayout layout,
                         const std::function<std::size_t()>& heapInUse) {
  const std::size_t before = heapInUse();
  if (layout == BglLayout::kCompressedSparseRow) {
    CsrGraph g = buildCsr(input);
    // The difference is taken before `g` is destroyed, so it includes the graph.
    return heapInUse() - before;
  }
  AdjacencyGraph g = buildAdjacency(input);
  return heapInUse() - before;
}

}  // namespace korvo::bench
