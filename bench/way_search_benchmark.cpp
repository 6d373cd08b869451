// Benchmarks of the GETWAY search (findWay) on the shared workload, built
// straight into a Graph: the "near" query GETWAY(A,B), the "far" query
// GETWAY(A,F) to the one unit marked on the deepest level that the A units
// reach, and a single chain of 10^6 units; the same two queries with the unit
// numbers spread over the whole 32-bit range (order kept, so the answer maps
// back onto the packed one); and the literal wave of the tests on the same
// queries at 10^4 and 10^5 links, for the ratio. KORVO_BENCH_LARGE=1 adds
// 10^7 links to the findWay cases. Every timed call
// builds its own working data, as a GETWAY command does. Each answer is
// checked (length and arrows, and literal against findWay) so that no case is
// timed doing less work.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "graph/graph.h"
#include "search/way_search.h"
#include "way_reference.h"
#include "workload.h"

namespace korvo::bench {
namespace {

constexpr int kChainUnits = 1000000;

// How unit numbers are written into the graph: as the workload has them
// (1..U), or spread evenly over the whole 32-bit range in the same order.
enum class Units { kPacked, kSpread };

struct WayWorkload {
  Workload workload;
  Graph graph;
  std::int64_t step = 1;  // spread: unit u is written as kLowestUnit + u * step
};

constexpr std::int64_t kLowestUnit = std::numeric_limits<std::int32_t>::min();

std::int32_t spreadUnit(std::int32_t unit, std::int64_t step) {
  return static_cast<std::int32_t>(kLowestUnit + unit * step);
}

const WayWorkload& wayWorkload(int linkCount, Units units = Units::kPacked) {
  static std::map<std::pair<int, Units>, std::unique_ptr<WayWorkload>> cache;
  auto& slot = cache[{linkCount, units}];
  if (!slot) {
    slot = std::make_unique<WayWorkload>();
    slot->workload = makeWorkload(linkCount);
    const bool spread = units == Units::kSpread;
    if (spread) slot->step = ((std::int64_t{1} << 32) - 1) / (slot->workload.unitCount + 1);
    auto unit = [&](std::int32_t u) { return spread ? spreadUnit(u, slot->step) : u; };
    for (const LinkRecord& link : slot->workload.links) {
      slot->graph.addLink(unit(link.first), (link.endFlags & 1) != 0, linkLabel(link.label),
                          (link.endFlags & 2) != 0, unit(link.second));
    }
    for (const MarkerRecord& marker : slot->workload.markers) {
      slot->graph.addMarker(unit(marker.unit), false, "m", false, marker.value);
    }
  }
  return *slot;
}

// 1 -> 2 -> ... -> kChainUnits, "S" on the first unit and "T" on the last.
const Graph& chainGraph() {
  static const std::unique_ptr<Graph> graph = [] {
    auto g = std::make_unique<Graph>();
    for (std::int32_t unit = 1; unit < kChainUnits; ++unit) {
      g->addLink(unit, false, "e", true, unit + 1);
    }
    g->addMarker(1, false, "m", false, "S");
    g->addMarker(kChainUnits, false, "m", false, "T");
    return g;
  }();
  return *graph;
}

using Search = WaySearchResult (*)(const Graph&, std::string_view, std::string_view);

// Times `search` from the A units to the units marked `goalValue` and checks
// the last answer: found, as long as the workload's own wave says, following
// arrows, and equal to findWay's answer.
void timeWay(benchmark::State& state, Search search, std::string_view goalValue,
             Units units = Units::kPacked) {
  const WayWorkload& data = wayWorkload(static_cast<int>(state.range(0)), units);
  const int expectedUnits = goalValue == "F" ? data.workload.farUnits : data.workload.nearUnits;
  WaySearchResult way;
  for (auto _ : state) {
    way = search(data.graph, "A", goalValue);
    benchmark::DoNotOptimize(way.chain.data());
    benchmark::ClobberMemory();
  }
  if (units == Units::kSpread) {
    for (std::int32_t& unit : way.chain) {
      unit = static_cast<std::int32_t>((std::int64_t{unit} - kLowestUnit) / data.step);
    }
  }
  std::string why;
  if (way.outcome != WayOutcome::kFound) {
    state.SkipWithError("no chain found");
  } else if (way.chain.size() != static_cast<std::size_t>(expectedUnits)) {
    state.SkipWithError("chain of the wrong length");
  } else if (!PathChecker(data.workload).valid(way.chain, goalValue, &why)) {
    state.SkipWithError(why.c_str());
  } else if (search != &findWay && findWay(data.graph, "A", goalValue).chain != way.chain) {
    state.SkipWithError("literal wave and findWay differ");
  }
  state.counters["links"] = static_cast<double>(data.workload.links.size());
  state.counters["chain_units"] = static_cast<double>(way.chain.size());
}

void BM_FindWayNear(benchmark::State& state) { timeWay(state, &findWay, "B"); }
void BM_FindWayFar(benchmark::State& state) { timeWay(state, &findWay, "F"); }
void BM_FindWayNearSpread(benchmark::State& state) {
  timeWay(state, &findWay, "B", Units::kSpread);
}
void BM_FindWayFarSpread(benchmark::State& state) { timeWay(state, &findWay, "F", Units::kSpread); }
void BM_LiteralFindWayNear(benchmark::State& state) {
  timeWay(state, &testing::literalFindWay, "B");
}
void BM_LiteralFindWayFar(benchmark::State& state) {
  timeWay(state, &testing::literalFindWay, "F");
}

void BM_FindWayChain(benchmark::State& state) {
  const Graph& graph = chainGraph();
  WaySearchResult way;
  for (auto _ : state) {
    way = findWay(graph, "S", "T");
    benchmark::DoNotOptimize(way.chain.data());
    benchmark::ClobberMemory();
  }
  if (way.outcome != WayOutcome::kFound || way.chain.size() != std::size_t{kChainUnits} ||
      way.chain.back() != kChainUnits) {
    state.SkipWithError("wrong chain");
  }
  state.counters["chain_units"] = static_cast<double>(way.chain.size());
}

// 10^4 to 10^6 links, and 10^7 with KORVO_BENCH_LARGE=1 (about 2 GB and a
// minute of building).
void linkCounts(benchmark::internal::Benchmark* b) {
  b->Arg(10000)->Arg(100000)->Arg(1000000);
  const char* large = std::getenv("KORVO_BENCH_LARGE");
  if (large != nullptr && std::string_view(large) == "1") b->Arg(10000000);
}

BENCHMARK(BM_FindWayNear)->Apply(linkCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindWayFar)->Apply(linkCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindWayNearSpread)->Apply(linkCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindWayFarSpread)->Apply(linkCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindWayChain)->Unit(benchmark::kMillisecond);
// The literal wave costs seconds per call at 10^5 links: one call per run.
BENCHMARK(BM_LiteralFindWayNear)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiteralFindWayFar)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvo::bench

BENCHMARK_MAIN();
