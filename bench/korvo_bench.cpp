// korvo_bench: Korvo, through the exports of the built module, side by side
// with what a user would pick instead (SQLite in memory, the Boost Graph
// Library, the literal path search) and with the machine's own limits (a
// contiguous scan, the memory read rate), all on the same workloads.
//
//   korvo_bench --module=PATH [--sizes=10000,100000,1000000] [--reps=5]
//               [--min-time=0.2] [--warmup=0.1] [--cte-max=100000]
//               [--literal-max=100000] [--peers-max=1000000] [--bgl-max=10000000]
//               [--chain-units=1000000[,10000000]] [--shape-links=1000000]
//               [--bandwidth-mib=512] [Google Benchmark flags]
//
// Sizes above --peers-max time Korvo alone (the peers would take minutes
// there and add nothing to the growth figures), but for BGL's build + BFS up
// to --bgl-max, the yardstick of the far question. The system "korvo_spread"
// is Korvo on the same graph with its units spread over the 32-bit range;
// "bgl_csr_bfs" is BGL's search alone on a graph built once. The worst shapes
// of the path search (workload.h: noway, star, many, fanin; the chain is
// getway_chain at --chain-units) are timed at --shape-links (0: none), as
// getway_SHAPE, packed and spread.
//
// Case names are OPERATION/SYSTEM/LINKS. Each case reports its time per
// operation and, as counters, the elements that the operation covers (so
// that time / elements is the time per element), the result lines or chain
// units it produced, and whether its answer was checked. Every path answer
// is checked against the workload before it counts: it must be as long as
// the shortest chain (which Korvo's must be too) and follow the arrows, and
// the literal algorithm's must be exactly Korvo's, ties included.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bgl_peer.h"
#include "korvo_host.h"
#include "scan_reference.h"
#include "sqlite_peer.h"
#include "workload.h"

#include "graph/graph.h"
#include "way_reference.h"

namespace korvo::bench {
namespace {

struct Options {
  std::string modulePath;
  std::vector<int> sizes{10000, 100000, 1000000};
  int repetitions = 5;
  double minTime = 0.2;
  double warmUp = 0.1;
  int cteMax = 100000;
  int literalMax = 100000;
  int peersMax = 1000000;
  int bglMax = 10000000;
  std::vector<int> chainUnits{1000000};
  int shapeLinks = 1000000;
  std::size_t bandwidthBytes = std::size_t{512} << 20;
};

// Everything a case needs, built on first use and kept for the run.
class Fixtures {
 public:
  explicit Fixtures(const Options& options) : options_(options) {}

  const Workload& workload(int n) {
    return cached(workloads_, n, [&] { return std::make_unique<Workload>(makeWorkload(n)); });
  }
  // The same graph with its units spread over the 32-bit range.
  const Workload& spreadWorkload(int n) {
    return cached(spreadWorkloads_, n,
                  [&] { return std::make_unique<Workload>(spreadUnits(workload(n))); });
  }
  const PathChecker& checker(const Workload& w) {
    return cached(checkers_, &w, [&] { return std::make_unique<PathChecker>(w); });
  }
  const BglInput& bgl(int n) {
    return cached(bgl_, n, [&] { return std::make_unique<BglInput>(workload(n)); });
  }
  const BglPrebuilt& bglPrebuilt(int n) {
    return cached(bglPrebuilt_, n, [&] { return std::make_unique<BglPrebuilt>(bgl(n)); });
  }
  const TextList& sqlTexts(int n) {
    return cached(sqlTexts_, n,
                  [&] { return std::make_unique<TextList>(sqlInsertTexts(workload(n))); });
  }
  const std::vector<LinkRecord16>& records(int n) {
    return cached(records_, n, [&] {
      return std::make_unique<std::vector<LinkRecord16>>(makeRecords16(workload(n)));
    });
  }
  // The loaded database of size n, with or without the unit indexes.
  SqlitePeer& sqlite(int n, bool indexed) {
    auto& slot = sqlite_[n];
    if (!slot) {
      slot = std::make_unique<SqlitePeer>();
      slot->loadPrepared(workload(n));
    }
    if (indexed && !slot->indexed()) slot->createIndexes();
    if (!indexed && slot->indexed()) slot->dropIndexes();
    return *slot;
  }
  void keepSqlite(int n, std::unique_ptr<SqlitePeer> peer) { sqlite_[n] = std::move(peer); }

  KorvoHost& korvo() {
    if (!korvo_) korvo_ = std::make_unique<KorvoHost>(options_.modulePath);
    return *korvo_;
  }
  // The module holding the graph that `commands` load.
  KorvoHost& korvoWith(const TextList& commands) {
    KorvoHost& host = korvo();
    if (korvoGraph_ != &commands) {
      host.reload();
      host.loadGraph(commands);
      korvoGraph_ = &commands;
    }
    return host;
  }
  void korvoNowHolds(const TextList& commands) { korvoGraph_ = &commands; }

  const TextList& chain(int units, bool spread) {
    return cached(spread ? spreadChains_ : chains_, units,
                  [&] { return std::make_unique<TextList>(makeChainCommands(units, spread)); });
  }

  // A worst shape at options_.shapeLinks; the spread one after the packed
  // one, which is kept for it.
  const Shape& shape(const std::string& name, bool spread) {
    if (!spread) {
      return cached(shapes_, name,
                    [&] { return std::make_unique<Shape>(makeShape(name, options_.shapeLinks)); });
    }
    return cached(spreadShapes_, name,
                  [&] { return std::make_unique<Shape>(spreadShape(shape(name, false))); });
  }

  const Graph& coreGraph(int n) {
    return cached(coreGraphs_, n, [&] {
      auto graph = std::make_unique<Graph>();
      const Workload& w = workload(n);
      for (const LinkRecord& l : w.links) {
        graph->addLink(l.first, (l.endFlags & 1) != 0, linkLabel(l.label), (l.endFlags & 2) != 0,
                       l.second);
      }
      for (const MarkerRecord& m : w.markers) graph->addMarker(m.unit, false, "m", false, m.value);
      return graph;
    });
  }

 private:
  // map[key], made by make() (which returns the std::unique_ptr) on first use.
  template <typename Map, typename Key, typename Make>
  static typename Map::mapped_type::element_type& cached(Map& map, const Key& key, Make make) {
    auto& slot = map[key];
    if (!slot) slot = make();
    return *slot;
  }

  const Options& options_;
  std::map<int, std::unique_ptr<Workload>> workloads_;
  std::map<int, std::unique_ptr<Workload>> spreadWorkloads_;
  std::map<const Workload*, std::unique_ptr<PathChecker>> checkers_;
  std::map<int, std::unique_ptr<BglInput>> bgl_;
  std::map<int, std::unique_ptr<BglPrebuilt>> bglPrebuilt_;
  std::map<int, std::unique_ptr<TextList>> sqlTexts_;
  std::map<int, std::unique_ptr<std::vector<LinkRecord16>>> records_;
  std::map<int, std::unique_ptr<SqlitePeer>> sqlite_;
  std::unique_ptr<KorvoHost> korvo_;
  const TextList* korvoGraph_ = nullptr;  // what the module holds now
  std::map<int, std::unique_ptr<TextList>> chains_;
  std::map<int, std::unique_ptr<TextList>> spreadChains_;
  std::map<std::string, std::unique_ptr<Shape>> shapes_;
  std::map<std::string, std::unique_ptr<Shape>> spreadShapes_;
  std::map<int, std::unique_ptr<Graph>> coreGraphs_;
};

double minOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double maxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

// The workload's path questions from the A units: to the B units (near),
// to the F unit (far), to the M units (some levels away).
enum class Goal { kNear, kFar, kMid };
constexpr Goal kGoals[] = {Goal::kNear, Goal::kFar, Goal::kMid};

struct Question {
  const char* value;  // the goal markers' value
  const char* operation;
  int Workload::*units;  // the shortest chain's units
  std::vector<std::uint32_t> BglInput::*bglGoals;
};
const Question kQuestions[] = {
    {"B", "getway_near", &Workload::nearUnits, &BglInput::nearGoalUnits},
    {"F", "getway_far", &Workload::farUnits, &BglInput::farGoalUnits},
    {"M", "getway_mid", &Workload::midUnits, &BglInput::midGoalUnits},
};
const Question& questionOf(Goal goal) { return kQuestions[static_cast<int>(goal)]; }

const char* goalValue(Goal goal) { return questionOf(goal).value; }
const std::vector<std::uint32_t>& bglGoals(const BglInput& input, Goal goal) {
  return input.*questionOf(goal).bglGoals;
}
const char* wayOperation(Goal goal) { return questionOf(goal).operation; }
int shortestUnits(const Workload& w, Goal goal) { return w.*questionOf(goal).units; }

class Suite {
 public:
  explicit Suite(const Options& options) : options_(options), fixtures_(options) {}

  void registerAll() {
    for (int n : options_.sizes) registerSize(n);
    for (int units : options_.chainUnits) {
      if (units <= 1) continue;
      for (bool spread : {false, true}) {
        add(std::string("getway_chain/") + (spread ? "korvo_spread/" : "korvo/") +
                std::to_string(units),
            [this, units, spread](benchmark::State& s) { korvoChain(s, units, spread); });
      }
    }
    if (options_.shapeLinks > 0) {
      const std::string size = "/" + std::to_string(options_.shapeLinks);
      for (const std::string& name : shapeNames()) {
        if (name == "chain") continue;  // getway_chain
        for (bool spread : {false, true}) {
          add("getway_" + name + (spread ? "/korvo_spread" : "/korvo") + size,
              [this, name, spread](benchmark::State& s) { korvoShape(s, name, spread); });
        }
      }
    }
    add("bandwidth/memory_read/0", [this](benchmark::State& s) { bandwidth(s); });
  }

 private:
  template <typename Body>
  void add(const std::string& name, Body body) {
    benchmark::RegisterBenchmark(name.c_str(),
                                 [body](benchmark::State& state) {
                                   try {
                                     body(state);
                                   } catch (const std::exception& e) {
                                     state.SkipWithError(e.what());
                                   }
                                 })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime()
        ->MinTime(options_.minTime)
        ->MinWarmUpTime(options_.warmUp)
        ->Repetitions(options_.repetitions)
        ->DisplayAggregatesOnly(true)
        ->ComputeStatistics("min", minOf)
        ->ComputeStatistics("max", maxOf);
  }

  // In the order of the run: what needs the module loaded with the packed
  // graph comes together, so that it is loaded once per size.
  void registerSize(int n) {
    const std::string size = "/" + std::to_string(n);
    const bool peers = n <= options_.peersMax;
    add("load/korvo" + size, [this, n](benchmark::State& s) { korvoLoad(s, n); });
    if (peers) {
      add("load/sqlite_text" + size, [this, n](benchmark::State& s) { sqliteLoad(s, n, true); });
      add("load/sqlite_prepared" + size,
          [this, n](benchmark::State& s) { sqliteLoad(s, n, false); });
    }

    add("getnet_unit/korvo" + size, [this, n](benchmark::State& s) { korvoGetNet(s, n); });
    if (peers) {
      add("getnet_unit/scan16" + size, [this, n](benchmark::State& s) { scan16(s, n); });
      add("getnet_unit/sqlite_scan" + size,
          [this, n](benchmark::State& s) { sqliteUnit(s, n, false); });
      add("index/sqlite" + size, [this, n](benchmark::State& s) { sqliteIndex(s, n); });
      add("getnet_unit/sqlite_index" + size,
          [this, n](benchmark::State& s) { sqliteUnit(s, n, true); });
    }

    add("getmarker_value/korvo" + size, [this, n](benchmark::State& s) { korvoGetMarker(s, n); });
    if (peers) {
      add("getmarker_value/sqlite_scan" + size,
          [this, n](benchmark::State& s) { sqliteMarker(s, n); });
    }

    add("getnet_all_query/korvo" + size,
        [this, n](benchmark::State& s) { korvoGetNetAll(s, n, false); });
    add("getnet_all_drain/korvo" + size,
        [this, n](benchmark::State& s) { korvoGetNetAll(s, n, true); });

    if (peers) {
      add("build/bgl_csr" + size,
          [this, n](benchmark::State& s) { bglBuildOnly(s, n, BglLayout::kCompressedSparseRow); });
      add("build/bgl_adjlist" + size,
          [this, n](benchmark::State& s) { bglBuildOnly(s, n, BglLayout::kAdjacencyList); });
    }
    for (Goal goal : kGoals) {
      add(std::string(wayOperation(goal)) + "/korvo" + size,
          [this, n, goal](benchmark::State& s) { korvoWay(s, n, goal, false); });
    }
    // The spread graph after the packed questions, so that the module is
    // loaded with each graph once.
    for (Goal goal : kGoals) {
      add(std::string(wayOperation(goal)) + "/korvo_spread" + size,
          [this, n, goal](benchmark::State& s) { korvoWay(s, n, goal, true); });
    }
    if (peers) {
      registerWayPeers(n);
    } else if (n <= options_.bglMax) {
      for (Goal goal : kGoals) {
        add(std::string(wayOperation(goal)) + "/bgl_csr" + size,
            [this, n, goal](benchmark::State& s) {
              bglSearch(s, n, goal, BglLayout::kCompressedSparseRow);
            });
      }
    }
  }

  // The question some levels away against BGL's build + BFS and, for its
  // exact answer, the literal algorithm; the slower peers add nothing there.
  void registerWayPeers(int n) {
    const std::string size = "/" + std::to_string(n);
    for (Goal goal : kGoals) {
      const std::string op = wayOperation(goal);
      add(op + "/bgl_csr" + size, [this, n, goal](benchmark::State& s) {
        bglSearch(s, n, goal, BglLayout::kCompressedSparseRow);
      });
      if (n <= options_.literalMax) {
        add(op + "/literal" + size,
            [this, n, goal](benchmark::State& s) { literalWay(s, n, goal); });
      }
      if (goal == Goal::kMid) continue;
      add(op + "/bgl_csr_bfs" + size,
          [this, n, goal](benchmark::State& s) { bglSearchOnly(s, n, goal); });
      add(op + "/bgl_adjlist" + size, [this, n, goal](benchmark::State& s) {
        bglSearch(s, n, goal, BglLayout::kAdjacencyList);
      });
      add(op + "/sqlite_levels" + size,
          [this, n, goal](benchmark::State& s) { sqliteWay(s, n, goal, false); });
      if (n <= options_.cteMax) {
        add(op + "/sqlite_cte" + size,
            [this, n, goal](benchmark::State& s) { sqliteWay(s, n, goal, true); });
      }
    }
  }

  static void perElement(benchmark::State& state, std::size_t elements) {
    state.counters["elements"] = static_cast<double>(elements);
  }

  // What a path answer must be besides a shortest chain along the arrows.
  enum class WayCheck {
    kShortest,     // a peer: any shortest chain will do
    kKorvo,        // Korvo's own answer, kept for kSameAsKorvo
    kSameAsKorvo,  // the literal algorithm: exactly Korvo's chain, ties included
  };

  // Checks a path answer on `w` once per run of a case; a wrong one fails
  // the case.
  bool checkWay(benchmark::State& state, const Workload& w, Goal goal,
                const std::vector<std::int32_t>& chain, WayCheck check) {
    const auto expected = static_cast<std::size_t>(shortestUnits(w, goal));
    std::string why;
    if (chain.size() != expected) {
      why = "chain of " + std::to_string(chain.size()) + " units, the shortest has " +
            std::to_string(expected);
    } else if (fixtures_.checker(w).valid(chain, goalValue(goal), &why)) {
      const auto key = std::make_pair(&w, goal);
      if (check == WayCheck::kKorvo) korvoChains_[key] = chain;
      if (check == WayCheck::kSameAsKorvo && korvoChains_.count(key) != 0 &&
          korvoChains_[key] != chain) {
        why = "a shortest chain, but not the one Korvo answers";
      } else {
        state.counters["units"] = static_cast<double>(chain.size());
        return true;
      }
    }
    state.SkipWithError(("wrong answer: " + why).c_str());
    return false;
  }

  // One path question per iteration on `w`; the first answer is checked.
  template <typename Run>
  void timeWay(benchmark::State& state, const Workload& w, Goal goal, Run run,
               WayCheck check = WayCheck::kShortest) {
    bool checked = false;
    for (auto _ : state) {
      std::vector<std::int32_t> chain = run();
      if (!checked) {
        state.PauseTiming();
        checked = true;
        const bool ok = checkWay(state, w, goal, chain, check);
        state.ResumeTiming();
        if (!ok) break;
      }
      benchmark::DoNotOptimize(chain.data());
    }
    perElement(state, w.links.size());
  }

  // One query per iteration, cycling through `count` prepared ones: `run(i)`
  // answers the i-th and returns its line count. `elements` is what one
  // query covers.
  template <typename Run>
  static void timeQueries(benchmark::State& state, std::size_t count, std::size_t elements,
                          Run run) {
    std::size_t i = 0, lines = 0, queries = 0;
    for (auto _ : state) {
      lines += static_cast<std::size_t>(run(i));
      i = (i + 1) % count;
      ++queries;
    }
    perElement(state, elements);
    state.counters["lines"] = static_cast<double>(lines) / static_cast<double>(queries);
  }

  void korvoLoad(benchmark::State& state, int n) {
    const Workload& w = fixtures_.workload(n);
    KorvoHost& host = fixtures_.korvo();
    for (auto _ : state) {
      state.PauseTiming();
      host.reload();
      host.send("new");
      state.ResumeTiming();
      for (std::size_t i = 0; i < w.korvoLoad.size(); ++i) host.send(w.korvoLoad[i]);
    }
    fixtures_.korvoNowHolds(w.korvoLoad);
    perElement(state, w.korvoLoad.size());
  }

  void sqliteLoad(benchmark::State& state, int n, bool texts) {
    const Workload& w = fixtures_.workload(n);
    if (texts) fixtures_.sqlTexts(n);  // made before the clock starts
    std::unique_ptr<SqlitePeer> peer;
    for (auto _ : state) {
      state.PauseTiming();
      peer.reset();
      peer = std::make_unique<SqlitePeer>();
      state.ResumeTiming();
      if (texts) {
        peer->loadTexts(fixtures_.sqlTexts(n));
      } else {
        peer->loadPrepared(w);
      }
    }
    if (peer) fixtures_.keepSqlite(n, std::move(peer));
    perElement(state, w.elementCount());
  }

  void korvoGetNet(benchmark::State& state, int n) {
    const Workload& w = fixtures_.workload(n);
    KorvoHost& host = fixtures_.korvoWith(w.korvoLoad);
    timeQueries(state, w.getNetQueries.size(), w.links.size(),
                [&](std::size_t i) { return host.query(w.getNetQueries[i]); });
  }

  void scan16(benchmark::State& state, int n) {
    const Workload& w = fixtures_.workload(n);
    const auto& records = fixtures_.records(n);
    std::vector<std::uint32_t> found;
    found.reserve(1024);
    timeQueries(state, w.queryUnits.size(), w.links.size(), [&](std::size_t i) {
      found.clear();
      const std::size_t lines = scanRecords16(records, w.queryUnits[i], &found);
      benchmark::DoNotOptimize(found.data());
      return lines;
    });
  }

  void sqliteUnit(benchmark::State& state, int n, bool indexed) {
    const Workload& w = fixtures_.workload(n);
    SqlitePeer& peer = fixtures_.sqlite(n, indexed);
    timeQueries(state, w.queryUnits.size(), w.links.size(),
                [&](std::size_t i) { return peer.linksAtUnit(w.queryUnits[i]); });
    state.SetLabel(peer.unitQueryPlan());
  }

  void sqliteIndex(benchmark::State& state, int n) {
    const Workload& w = fixtures_.workload(n);
    SqlitePeer& peer = fixtures_.sqlite(n, false);
    for (auto _ : state) {
      state.PauseTiming();
      peer.dropIndexes();
      state.ResumeTiming();
      peer.createIndexes();
    }
    perElement(state, w.links.size());
  }

  void korvoGetMarker(benchmark::State& state, int n) {
    const Workload& w = fixtures_.workload(n);
    KorvoHost& host = fixtures_.korvoWith(w.korvoLoad);
    timeQueries(state, w.getMarkerQueries.size(), w.markers.size(),
                [&](std::size_t i) { return host.query(w.getMarkerQueries[i]); });
  }

  void sqliteMarker(benchmark::State& state, int n) {
    const Workload& w = fixtures_.workload(n);
    SqlitePeer& peer = fixtures_.sqlite(n, true);
    timeQueries(state, w.queryValues.size(), w.markers.size(),
                [&](std::size_t i) { return peer.markersWithValue(w.queryValues[i]); });
  }

  // The answer with every slot open, one line per link: the query (search and
  // lines) and the draining through RecvString, timed apart.
  void korvoGetNetAll(benchmark::State& state, int n, bool drain) {
    const Workload& w = fixtures_.workload(n);
    KorvoHost& host = fixtures_.korvoWith(w.korvoLoad);
    int lines = 0;
    for (auto _ : state) {
      if (drain) state.PauseTiming();
      host.send("GETNET(,,,,)");
      if (drain) {
        state.ResumeTiming();
      } else {
        state.PauseTiming();
      }
      lines = std::atoi(host.recv());
      for (int k = 0; k < lines; ++k) benchmark::DoNotOptimize(host.recv());
      if (!drain) state.ResumeTiming();
    }
    if (lines != static_cast<int>(w.links.size())) state.SkipWithError("GETNET(,,,,) lost lines");
    perElement(state, w.links.size());
    state.counters["lines"] = lines;
  }

  // On the packed graph, or on the same graph with its units spread.
  void korvoWay(benchmark::State& state, int n, Goal goal, bool spread) {
    const Workload& w = spread ? fixtures_.spreadWorkload(n) : fixtures_.workload(n);
    KorvoHost& host = fixtures_.korvoWith(w.korvoLoad);
    const std::string command = std::string("GETWAY(A,") + goalValue(goal) + ")";
    timeWay(
        state, w, goal,
        [&] {
          host.send(command.c_str());
          return parseChain(host.recv());
        },
        spread ? WayCheck::kShortest : WayCheck::kKorvo);
  }

  void bglBuildOnly(benchmark::State& state, int n, BglLayout layout) {
    const BglInput& input = fixtures_.bgl(n);
    for (auto _ : state) benchmark::DoNotOptimize(bglBuild(input, layout));
    perElement(state, fixtures_.workload(n).links.size());
  }

  void bglSearch(benchmark::State& state, int n, Goal goal, BglLayout layout) {
    const BglInput& input = fixtures_.bgl(n);
    const auto& goals = bglGoals(input, goal);
    timeWay(state, fixtures_.workload(n), goal, [&] { return bglWay(input, layout, goals); });
  }

  void bglSearchOnly(benchmark::State& state, int n, Goal goal) {
    const BglInput& input = fixtures_.bgl(n);
    const BglPrebuilt& graph = fixtures_.bglPrebuilt(n);
    const auto& goals = bglGoals(input, goal);
    timeWay(state, fixtures_.workload(n), goal, [&] { return graph.way(goals); });
  }

  void sqliteWay(benchmark::State& state, int n, Goal goal, bool recursive) {
    SqlitePeer& peer = fixtures_.sqlite(n, true);
    timeWay(state, fixtures_.workload(n), goal, [&] {
      return recursive ? peer.wayByRecursiveQuery("A", goalValue(goal))
                       : peer.wayByLevels("A", goalValue(goal));
    });
  }

  void literalWay(benchmark::State& state, int n, Goal goal) {
    const Graph& graph = fixtures_.coreGraph(n);
    timeWay(
        state, fixtures_.workload(n), goal,
        [&] { return korvo::testing::literalFindWay(graph, "A", goalValue(goal)).chain; },
        WayCheck::kSameAsKorvo);
  }

  // A worst shape: its answer must be as long as the shortest chain and
  // follow the arrows (exactly the one chain, where there is one), or NOWAY.
  void korvoShape(benchmark::State& state, const std::string& name, bool spread) {
    const Shape& shape = fixtures_.shape(name, spread);
    KorvoHost& host = fixtures_.korvoWith(shape.graph.korvoLoad);
    const std::string command = "GETWAY(A," + shape.goal + ")";
    bool checked = false;
    for (auto _ : state) {
      host.send(command.c_str());
      const char* reply = host.recv();
      if (checked) continue;
      state.PauseTiming();
      checked = true;
      std::string why;
      const std::vector<std::int32_t> chain = parseChain(reply);
      if (shape.answerUnits == 0) {
        if (std::strcmp(reply, "NOWAY") != 0) why = std::string("answered \"") + reply + "\"";
      } else if (chain.size() != static_cast<std::size_t>(shape.answerUnits)) {
        why = "chain of " + std::to_string(chain.size()) + " units, the shortest has " +
              std::to_string(shape.answerUnits);
      } else if (!shape.exact.empty()) {
        if (chain != shape.exact) why = "not the one chain there is";
      } else if (!fixtures_.checker(shape.graph).valid(chain, shape.goal, &why) && why.empty()) {
        why = "not a chain along the arrows";
      }
      state.counters["units"] = static_cast<double>(chain.size());
      state.ResumeTiming();
      if (!why.empty()) {
        state.SkipWithError(("wrong answer: " + why).c_str());
        break;
      }
    }
    perElement(state, shape.graph.links.size());
  }

  void korvoChain(benchmark::State& state, int units, bool spread) {
    KorvoHost& host = fixtures_.korvoWith(fixtures_.chain(units, spread));
    bool checked = false;
    for (auto _ : state) {
      host.send("GETWAY(S,T)");
      const char* reply = host.recv();
      if (!checked) {
        state.PauseTiming();
        checked = true;
        const std::vector<std::int32_t> chain = parseChain(reply);
        bool ok = chain.size() == static_cast<std::size_t>(units);
        for (std::size_t k = 0; ok && k < chain.size(); ++k) {
          const auto unit = static_cast<std::int32_t>(k + 1);
          ok = chain[k] == (spread ? spreadUnit(unit) : unit);
        }
        if (!ok) state.SkipWithError("wrong answer on the chain");
        state.counters["units"] = static_cast<double>(chain.size());
        state.ResumeTiming();
        if (!ok) break;
      }
    }
    perElement(state, static_cast<std::size_t>(units - 1));
  }

  void bandwidth(benchmark::State& state) {
    if (!bandwidth_) bandwidth_ = std::make_unique<ReadBandwidth>(options_.bandwidthBytes);
    for (auto _ : state) benchmark::DoNotOptimize(bandwidth_->readAll());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bandwidth_->bytes()));
    // Per element: one 16-byte link record's worth of bytes.
    perElement(state, bandwidth_->bytes() / sizeof(LinkRecord16));
  }

  const Options& options_;
  Fixtures fixtures_;
  std::unique_ptr<ReadBandwidth> bandwidth_;
  std::map<std::pair<const Workload*, Goal>, std::vector<std::int32_t>> korvoChains_;
};

std::vector<int> parseSizes(const std::string& text) {
  std::vector<int> sizes;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    if (comma > start) sizes.push_back(std::atoi(text.substr(start, comma - start).c_str()));
    start = comma + 1;
  }
  return sizes;
}

// Takes our own flags out of argv, leaving Google Benchmark's.
Options parseOptions(int* argc, char** argv) {
  Options options;
#ifdef KORVO_MODULE_PATH
  options.modulePath = KORVO_MODULE_PATH;
#endif
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](const char* name) -> const char* {
      const std::size_t length = std::strlen(name);
      return arg.compare(0, length, name) == 0 ? argv[i] + length : nullptr;
    };
    if (const char* v = value("--module=")) {
      options.modulePath = v;
    } else if (const char* v = value("--sizes=")) {
      options.sizes = parseSizes(v);
    } else if (const char* v = value("--reps=")) {
      options.repetitions = std::atoi(v);
    } else if (const char* v = value("--min-time=")) {
      options.minTime = std::atof(v);
    } else if (const char* v = value("--warmup=")) {
      options.warmUp = std::atof(v);
    } else if (const char* v = value("--cte-max=")) {
      options.cteMax = std::atoi(v);
    } else if (const char* v = value("--literal-max=")) {
      options.literalMax = std::atoi(v);
    } else if (const char* v = value("--peers-max=")) {
      options.peersMax = std::atoi(v);
    } else if (const char* v = value("--bgl-max=")) {
      options.bglMax = std::atoi(v);
    } else if (const char* v = value("--chain-units=")) {
      options.chainUnits = parseSizes(v);
    } else if (const char* v = value("--shape-links=")) {
      options.shapeLinks = std::atoi(v);
    } else if (const char* v = value("--bandwidth-mib=")) {
      options.bandwidthBytes = static_cast<std::size_t>(std::atoll(v)) << 20;
    } else {
      argv[kept++] = argv[i];
    }
  }
  *argc = kept;
  return options;
}

}  // namespace
}  // namespace korvo::bench

int main(int argc, char** argv) {
  using namespace korvo::bench;
  const Options options = parseOptions(&argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  Suite suite(options);
  suite.registerAll();
  benchmark::AddCustomContext("korvo_module", options.modulePath);
  benchmark::AddCustomContext("workload_seed", std::to_string(kDefaultSeed));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
