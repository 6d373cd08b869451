// GETWAY beyond the transcripts: negative and extreme unit numbers, a chain
// deeper than any stack, the graph left untouched, and findWay compared with
// the literal wave on many random graphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "search/unit_filter.h"
#include "search/way_search.h"
#include "test_support.h"
#include "way_reference.h"

namespace korvo {
namespace {

struct WayCase {
  std::string query;
  std::string answer;  // RecvString right after the query
};

void expectWays(const std::vector<std::string>& graphCommands, const std::vector<WayCase>& cases) {
  testing::Session session;
  session.sendAll(graphCommands);
  for (const WayCase& c : cases) {
    SCOPED_TRACE(c.query);
    session.send(c.query);
    EXPECT_EQ(session.recv(), c.answer);
  }
}

TEST(GetWayTest, NegativeUnitsAreOrdinaryUnits) {
  expectWays(
      {"new", "NET(-3,-,e,>,-1)", "NET(0,<,e,-,-1)", "NET(0,-,e,>,2)", "NET(-7,-,e,>,-3)",
       "MARKER(-3,-,m,-,S)", "MARKER(2,-,m,-,T)", "MARKER(-1,-,m,-,U)", "MARKER(-7,-,m,-,V)"},
      {
          {"GETWAY(S,T)", "-3,-1,0,2"},
          {"GETWAY(T,S)", "NOWAY"},
          {"GETWAY(V,U)", "-7,-3,-1"},
          {"GETWAY(U,U)", "-1"},
      });
}

TEST(GetWayTest, NegativeUnitsInTies) {
  // Goals -5 and 3 share level 2, and two ways of equal length lead into 9.
  expectWays({"new", "NET(0,-,e,>,3)", "NET(0,-,e,>,-5)", "NET(-5,-,e,>,9)", "NET(3,-,e,>,9)",
              "NET(-8,-,e,>,9)", "MARKER(0,-,m,-,S)", "MARKER(3,-,m,-,T)", "MARKER(-5,-,m,-,T)",
              "MARKER(9,-,m,-,G)"},
             {
                 {"GETWAY(S,T)", "0,-5"},
                 {"GETWAY(S,G)", "0,3,9"},
             });
}

TEST(GetWayTest, ExtremeUnitNumbers) {
  expectWays({"new", "NET(-2147483648,-,e,>,2147483647)", "NET(2147483647,-,e,>,0)",
              "MARKER(-2147483648,-,m,-,S)", "MARKER(0,-,m,-,T)", "MARKER(2147483647,-,m,-,M)"},
             {
                 {"GETWAY(S,T)", "-2147483648,2147483647,0"},
                 {"GETWAY(S,M)", "-2147483648,2147483647"},
                 {"GETWAY(T,S)", "NOWAY"},
             });
}

TEST(GetWayTest, AnswerWritesEveryLengthOfNumber) {
  // Each side of every power of ten, both signs, and the extremes, as one
  // chain: the answer is written digit pair by digit pair in place.
  std::vector<std::int32_t> units = {0, INT32_MAX, INT32_MIN};
  for (std::int64_t power = 10; power <= 1000000000; power *= 10) {
    for (const std::int64_t unit : {power - 1, power, -(power - 1), -power}) {
      units.push_back(static_cast<std::int32_t>(unit));
    }
  }
  std::vector<std::string> commands = {"new"};
  std::string answer;
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (i != 0) {
      commands.push_back("NET(" + std::to_string(units[i - 1]) + ",-,e,>," +
                         std::to_string(units[i]) + ")");
      answer += ',';
    }
    answer += std::to_string(units[i]);
  }
  commands.push_back("MARKER(" + std::to_string(units.front()) + ",-,m,-,S)");
  commands.push_back("MARKER(" + std::to_string(units.back()) + ",-,m,-,T)");
  expectWays(commands, {{"GETWAY(S,T)", answer}, {"GETWAY(T,T)", std::to_string(units.back())}});
}

TEST(GetWayTest, LeavesGraphAndNumbersAlone) {
  testing::Session session;
  session.sendAll(
      {"new", "NET(1,-,e,>,2)", "NET(2,<,e,-,3)", "MARKER(1,-,m,-,A)", "MARKER(3,-,m,-,B)"});
  const std::string before = session.graphText();
  for (const char* query : {"GETWAY(A,B)", "GETWAY(B,A)", "GETWAY(A,Z)", "GETWAY(A,B"}) {
    session.send(query);
  }
  EXPECT_EQ(session.graphText(), before);
  session.send("getNewUnitNumber");
  EXPECT_EQ(session.recv(), "4");
  session.send("getActivNumber");
  EXPECT_EQ(session.recv(), "1");
}

TEST(FindWayTest, ChainOfAMillionUnits) {
  constexpr std::int32_t kUnits = 1000000;
  Graph graph;
  for (std::int32_t unit = 1; unit < kUnits; ++unit) {
    // Both ways of writing a link that leads to the next unit.
    if (unit % 2 == 0) {
      graph.addLink(unit, false, "e", true, unit + 1);
    } else {
      graph.addLink(unit + 1, true, "e", false, unit);
    }
  }
  graph.addMarker(1, false, "m", false, "A");
  graph.addMarker(kUnits, false, "m", false, "B");

  WaySearchResult way = findWay(graph, "A", "B");
  ASSERT_EQ(way.outcome, WayOutcome::kFound);
  ASSERT_EQ(way.chain.size(), static_cast<std::size_t>(kUnits));
  for (std::int32_t i = 0; i < kUnits; ++i) {
    if (way.chain[static_cast<std::size_t>(i)] != i + 1) {
      FAIL() << "chain position " << i << " holds " << way.chain[static_cast<std::size_t>(i)];
    }
  }
  EXPECT_EQ(findWay(graph, "B", "A").outcome, WayOutcome::kNoWay);
}

// A random graph, kept as data so that it can be built with its unit
// numbers moved and shown as commands.
struct LinkPlan {
  std::int32_t first;
  bool firstArrow;
  bool secondArrow;
  std::int32_t second;
};

struct MarkerPlan {
  std::int32_t unit;
  std::string value;
};

struct GraphPlan {
  std::vector<LinkPlan> links;
  std::vector<MarkerPlan> markers;
};

// The most units, links and start or goal markers of a random graph.
struct PlanSize {
  std::uint32_t units;
  std::uint32_t links;
  std::uint32_t fewestMarkers;  // per value
  std::uint32_t mostMarkers;
};

constexpr PlanSize kSmall = {10, 25, 0, 3};
constexpr PlanSize kLarger = {3000, 6000, 1, 3};
// More start and goal units than a pass compares one by one, on graphs
// large enough (beyond 4096 links or so) that the first pass's filter lets
// more false hits through than it has units, and then keeps its arcs
// through a second one; or smaller, and it keeps them all.
constexpr PlanSize kManyMarkers = {3000, 9000, 5, 12};

// Units come from a pool: dense numbers (kept in an offset table), or
// numbers far apart (ranked), all 0 or greater for the literal wave. Arrows
// are any of the four, with one arrow most often; some links are self-links
// or repeat an earlier link; start (S) and goal (T) markers share units at
// random.
GraphPlan randomPlan(std::mt19937& rng, const PlanSize& size) {
  auto below = [&rng](std::uint32_t n) { return static_cast<std::int32_t>(rng() % n); };
  const std::int32_t poolSize = 1 + below(size.units);
  const bool spread = below(3) == 0;
  const auto step = static_cast<std::int32_t>(2000000000u / size.units);
  std::vector<std::int32_t> pool;
  for (std::int32_t i = 0; i < poolSize; ++i) {
    pool.push_back(spread ? i * step + below(5) : i);
  }
  auto unit = [&] {
    return pool[static_cast<std::size_t>(below(static_cast<std::uint32_t>(poolSize)))];
  };

  GraphPlan plan;
  const std::int32_t linkCount = below(size.links + 1);
  for (std::int32_t i = 0; i < linkCount; ++i) {
    if (!plan.links.empty() && below(6) == 0) {
      plan.links.push_back(plan.links[static_cast<std::size_t>(
          below(static_cast<std::uint32_t>(plan.links.size())))]);
      continue;
    }
    LinkPlan link{};
    link.first = unit();
    link.second = below(8) == 0 ? link.first : unit();
    const std::int32_t arrows = below(8) < 6 ? 1 + below(2) : 3 * below(2);
    link.firstArrow = (arrows & 1) != 0;
    link.secondArrow = (arrows & 2) != 0;
    plan.links.push_back(link);
  }
  for (const char* value : {"S", "T"}) {
    const std::int32_t count = static_cast<std::int32_t>(size.fewestMarkers) +
                               below(size.mostMarkers - size.fewestMarkers + 1);
    for (std::int32_t i = 0; i < count; ++i) plan.markers.push_back({unit(), value});
  }
  if (below(2) == 0) plan.markers.push_back({unit(), "X"});
  std::shuffle(plan.markers.begin(), plan.markers.end(), rng);
  return plan;
}

std::unique_ptr<Graph> buildGraph(const GraphPlan& plan, std::int32_t shift) {
  auto graph = std::make_unique<Graph>();
  for (const LinkPlan& link : plan.links) {
    graph->addLink(link.first + shift, link.firstArrow, "e", link.secondArrow, link.second + shift);
  }
  for (const MarkerPlan& marker : plan.markers) {
    graph->addMarker(marker.unit + shift, false, "m", false, marker.value);
  }
  return graph;
}

std::string commandsOf(const Graph& graph) { return "new\n" + testing::renderGraph(graph); }

constexpr std::uint32_t kBaseSeed = 0x6b6f7276;

// Compares findWay with the literal wave on `graphs` random graphs of at
// most `size`, seeded kBaseSeed + `firstSeed` on; reports each mismatch with
// its seed and the graph as commands, and stops after `maxReports`. With
// `chunkBytes`, the search keeps its working arrays in chunks of that many
// bytes, so that groups, levels and hash probes cross chunk edges.
void expectLiteralAnswers(std::uint32_t firstSeed, int graphs, const PlanSize& size, int maxReports,
                          std::size_t chunkBytes = kDefaultChunkBytes) {
  const std::pair<const char*, const char*> queries[] = {{"S", "T"}, {"T", "S"}, {"S", "S"}};
  int mismatches = 0;
  for (int i = 0; i < graphs && mismatches < maxReports; ++i) {
    const std::uint32_t seed = kBaseSeed + firstSeed + static_cast<std::uint32_t>(i);
    std::mt19937 rng(seed);
    auto graph = buildGraph(randomPlan(rng, size), 0);
    for (const auto& [start, goal] : queries) {
      const std::string expected =
          testing::describeWay(testing::literalFindWay(*graph, start, goal));
      const std::string actual =
          testing::describeWay(findWayInChunks(*graph, start, goal, chunkBytes));
      if (actual != expected) {
        ++mismatches;
        ADD_FAILURE() << "seed " << seed << ", chunks of " << chunkBytes << " bytes, GETWAY("
                      << start << "," << goal << "): findWay " << actual << ", literal " << expected
                      << "\n"
                      << commandsOf(*graph);
      }
    }
  }
}

TEST(FindWayTest, MatchesLiteralWaveOnRandomGraphs) { expectLiteralAnswers(0, 4000, kSmall, 5); }

// Enough units that the arcs are grouped in several runs, and long ways.
TEST(FindWayTest, MatchesLiteralWaveOnLargerRandomGraphs) {
  expectLiteralAnswers(1000000, 20, kLarger, 1);
}

TEST(FindWayTest, MatchesLiteralWaveWithManyMarkerUnits) {
  expectLiteralAnswers(2000000, 30, kManyMarkers, 1);
}

// Chunks of one to a few elements put a chunk edge inside nearly every
// group, level and probe sequence.
TEST(FindWayTest, MatchesLiteralWaveAcrossChunkEdges) {
  for (std::size_t chunkBytes : {std::size_t{4}, std::size_t{8}, std::size_t{24}}) {
    SCOPED_TRACE(chunkBytes);
    expectLiteralAnswers(2000000, 1500, kSmall, 3, chunkBytes);
    expectLiteralAnswers(3000000, 6, kLarger, 1, chunkBytes);
  }
}

// The search takes units as an offset table up to a range of one slot per
// arc plus the start units plus 64, and hashes them beyond; the answer must
// not change at the edge, nor with the numbers moved below zero. Each graph
// has two arcs and one start, so the edge lies at a range of 67: the goal
// unit g on level 3 makes the range g + 1. Links that are no arcs (no
// arrow, two arrows, a unit to itself) may widen the range the search
// takes, past the edge; that must not change the answer either.
TEST(GetWayTest, SameAnswerAtTheEdgeOfTheOffsetTable) {
  for (std::int32_t shift : {0, -1000, -2147483647 + 100}) {
    const auto unit = [shift](std::int32_t u) { return std::to_string(u + shift); };
    const std::string noArcs[] = {
        "",
        "NET(" + unit(-1) + ",-,e,-," + unit(1) + ")",
        "NET(" + unit(1) + ",<,e,>," + unit(2000) + ")",
        "NET(" + unit(5000) + ",-,e,>," + unit(5000) + ")",
    };
    for (std::int32_t goal : {65, 66, 67, 1000}) {
      for (const std::string& noArc : noArcs) {
        SCOPED_TRACE("goal " + std::to_string(goal) + ", shift " + std::to_string(shift) +
                     ", also " + noArc);
        std::vector<std::string> commands = {"new", "NET(" + unit(0) + ",-,e,>," + unit(1) + ")",
                                             "NET(" + unit(goal) + ",<,e,-," + unit(1) + ")",
                                             "MARKER(" + unit(0) + ",-,m,-,S)",
                                             "MARKER(" + unit(goal) + ",-,m,-,T)"};
        if (!noArc.empty()) commands.push_back(noArc);
        expectWays(commands, {
                                 {"GETWAY(S,T)", unit(0) + "," + unit(1) + "," + unit(goal)},
                                 {"GETWAY(T,S)", "NOWAY"},
                             });
      }
    }
  }
}

// Where the search ends on the first two levels it answers from one pass
// over the links; these cases pin what that pass must get right.
TEST(GetWayTest, FirstTwoLevels) {
  expectWays({"new", "NET(5,-,e,>,9)", "NET(7,-,e,>,9)", "NET(5,-,e,>,3)", "NET(9,-,e,-,4)",
              "NET(7,<,e,>,2)", "NET(7,-,e,>,7)", "NET(7,-,e,>,5)", "MARKER(7,-,m,-,S)",
              "MARKER(5,-,m,-,S)", "MARKER(9,-,m,-,T)", "MARKER(3,-,m,-,T)", "MARKER(9,-,m,-,T)",
              "MARKER(4,-,m,-,U)", "MARKER(2,-,m,-,V)", "MARKER(5,-,m,-,W)", "MARKER(7,-,m,-,W)",
              "MARKER(7,-,m,-,X)"},
             {
                 // Level 2 holds 3 and 9; the smaller wins.
                 {"GETWAY(S,T)", "5,3"},
                 // Into 9 the last link from level 1 is the one from 7.
                 {"GETWAY(X,T)", "7,9"},
                 // Both start units are goals: the smaller.
                 {"GETWAY(S,W)", "5"},
                 // No arrow, and two arrows, lead nowhere.
                 {"GETWAY(S,U)", "NOWAY"},
                 {"GETWAY(S,V)", "NOWAY"},
                 // A link from a start unit to another start unit reaches no
                 // new unit; level 2 from 7 alone holds 9 and 5.
                 {"GETWAY(X,W)", "7"},
             });
}

// Start and goal units are found by their markers' values, byte by byte:
// long values are stored once per marker, so equal values sit apart, and
// here two of them differ only in their last byte. The wrong start set
// (one L missed, or L2 taken for L) gives another answer. The empty value
// comes first, before any other has been met.
TEST(GetWayTest, MarkerValuesMatchByTheirBytes) {
  const std::string l(100, 'L');
  const std::string l2 = l.substr(0, 99) + "2";
  expectWays(
      {"new", "NET(1,-,e,>,2)", "NET(3,-,e,>,4)", "NET(5,-,e,>,6)", "NET(7,-,e,>,4)",
       "MARKER(7,-,m,-,\"\")", "MARKER(1,-,m,-," + l + ")", "MARKER(3,-,m,-," + l2 + ")",
       "MARKER(5,-,m,-," + l + ")", "MARKER(6,-,m,-,T)", "MARKER(4,-,m,-,T)", "MARKER(2,-,m,-,U)"},
      {
          {"GETWAY(" + l + ",T)", "5,6"},
          {"GETWAY(" + l2 + ",T)", "3,4"},
          {"GETWAY(" + l + ",U)", "1,2"},
          {"GETWAY(" + l + "," + l + ")", "1"},
          {"GETWAY(,T)", "7,4"},
      });
}

// A pass tests units against a filter of a frontier's numbers first; a
// unit that only shares a slot with a start unit must not be taken for one.
// Here goal g shares the start unit's slot and has an arc into goal h: the
// answer is still the way from the start unit.
TEST(GetWayTest, FilterCollisionIsNoStartUnit) {
  UnitFilter filter;
  filter.reset(1, 3);  // as the first pass sizes it for one start and three links
  filter.add(1);
  std::int32_t g = 2;
  while (!filter.mayHold(g)) ++g;
  const std::string gs = std::to_string(g);
  expectWays({"new", "NET(" + gs + ",-,e,>,3)", "NET(1,-,e,>,2)", "NET(2,-,e,>,3)",
              "MARKER(1,-,m,-,S)", "MARKER(" + gs + ",-,m,-,T)", "MARKER(3,-,m,-,T)"},
             {{"GETWAY(S,T)", "1,2,3"}});
}

// Moving every unit number by the same amount keeps their order, so the
// answer must move with them, also where the numbers become negative.
TEST(FindWayTest, NegativeUnitsMatchMovedLiteralWave) {
  struct Batch {
    std::uint32_t firstSeed;
    int graphs;
    PlanSize size;
  };
  const Batch batches[] = {{0, 1000, kSmall}, {1000000, 6, kLarger}};
  const std::int32_t shifts[] = {-1000000000, -2147483647};
  int mismatches = 0;
  for (const Batch& batch : batches) {
    for (int i = 0; i < batch.graphs && mismatches < 3; ++i) {
      const std::uint32_t seed = kBaseSeed + batch.firstSeed + static_cast<std::uint32_t>(i);
      std::mt19937 rng(seed);
      const GraphPlan plan = randomPlan(rng, batch.size);
      const WaySearchResult expected = testing::literalFindWay(*buildGraph(plan, 0), "S", "T");
      for (std::int32_t shift : shifts) {
        WaySearchResult moved = expected;
        for (std::int32_t& unit : moved.chain) unit += shift;
        auto graph = buildGraph(plan, shift);
        const std::string actual = testing::describeWay(findWay(*graph, "S", "T"));
        if (actual != testing::describeWay(moved)) {
          ++mismatches;
          ADD_FAILURE() << "seed " << seed << ", units moved by " << shift << ": findWay " << actual
                        << ", moved literal " << testing::describeWay(moved) << "\n"
                        << commandsOf(*graph);
        }
      }
    }
  }
}

}  // namespace
}  // namespace korvo
