// findWay against the literal wave on small graphs of the shapes that make
// the search change course: a chain as long as the graph, a NOWAY after all
// that the starts reach, a star, many starts and goals far apart, a goal
// with many links in, and random sparse graphs. Each graph is asked with its
// units packed, spread over the 32-bit range and moved below zero (orders
// kept, so the literal answer on the packed graph moves with them), with the
// levels made by passes only, by grouping only, by passes that switch to
// grouping midway or run out of room, and in chunks of a few bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "search/way_search.h"
#include "test_support.h"
#include "way_reference.h"

namespace korvo {
namespace {

struct Arc {
  std::int32_t from;
  std::int32_t to;
};

// A graph of units 0..units-1, kept as data so that it can be built with
// its unit numbers renamed.
struct Shape {
  std::int32_t units = 0;
  std::vector<Arc> arcs;  // each written as one of the links that leads so
  std::vector<std::int32_t> starts;
  std::vector<std::int32_t> goals;
};

using Rng = std::mt19937;

std::int32_t below(Rng& rng, std::int32_t n) { return static_cast<std::int32_t>(rng() % n); }

void addRandomArcs(Rng& rng, Shape* shape, std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i) {
    shape->arcs.push_back({below(rng, shape->units), below(rng, shape->units)});
  }
}

Shape chain(Rng& rng) {
  Shape s;
  s.units = 20 + below(rng, 60);
  for (std::int32_t u = 0; u + 1 < s.units; ++u) s.arcs.push_back({u, u + 1});
  // A few shortcuts, so that there are ties and a shorter way now and then.
  for (std::int32_t i = below(rng, 4); i > 0; --i) {
    const std::int32_t from = below(rng, s.units - 2);
    s.arcs.push_back({from, from + 2});
  }
  s.starts = {0};
  s.goals = {s.units - 1};
  return s;
}

// The starts reach a random part of the graph; the goal leads out only.
Shape noWayAfterReach(Rng& rng) {
  Shape s;
  s.units = 20 + below(rng, 60);
  const std::int32_t goal = s.units - 1;
  for (std::int32_t i = 0; i < 2 * s.units; ++i) {
    s.arcs.push_back({below(rng, goal), below(rng, goal)});
  }
  for (std::int32_t i = 0; i < 3; ++i) s.arcs.push_back({goal, below(rng, goal)});
  s.starts = {below(rng, goal), below(rng, goal)};
  s.goals = {goal};
  return s;
}

Shape star(Rng& rng) {
  Shape s;
  s.units = 60 + below(rng, 100);
  for (std::int32_t u = 1; u < s.units; ++u) s.arcs.push_back({0, u});
  addRandomArcs(rng, &s, s.units / 4);
  s.starts = {0};
  s.goals = {below(rng, s.units), below(rng, s.units)};
  return s;
}

// Layers of units with links from each layer to the next: many ways of the
// same length, starts in the first layer, goals in the last.
Shape manyFar(Rng& rng) {
  Shape s;
  const std::int32_t layers = 4 + below(rng, 6);
  const std::int32_t width = 3 + below(rng, 6);
  s.units = layers * width;
  for (std::int32_t l = 0; l + 1 < layers; ++l) {
    for (std::int32_t i = 0; i < 2 * width; ++i) {
      s.arcs.push_back({l * width + below(rng, width), (l + 1) * width + below(rng, width)});
    }
  }
  addRandomArcs(rng, &s, width);
  for (std::int32_t i = 0; i < width / 2 + 1; ++i) {
    s.starts.push_back(below(rng, width));
    s.goals.push_back((layers - 1) * width + below(rng, width));
  }
  return s;
}

Shape goalWithManyInLinks(Rng& rng) {
  Shape s;
  s.units = 30 + below(rng, 60);
  addRandomArcs(rng, &s, s.units);
  for (std::int32_t u = 0; u < s.units; ++u) {
    if (below(rng, 3) != 0) s.arcs.push_back({u, s.units - 1});
  }
  s.starts = {below(rng, s.units)};
  s.goals = {s.units - 1};
  return s;
}

Shape randomSparse(Rng& rng) {
  Shape s;
  s.units = 2 + below(rng, 60);
  addRandomArcs(rng, &s, below(rng, 2 * s.units));
  for (std::int32_t i = 1 + below(rng, 3); i > 0; --i) s.starts.push_back(below(rng, s.units));
  for (std::int32_t i = 1 + below(rng, 3); i > 0; --i) s.goals.push_back(below(rng, s.units));
  return s;
}

struct ShapeKind {
  const char* name;
  std::function<Shape(Rng&)> make;
};

const ShapeKind kShapes[] = {
    {"chain", chain},
    {"NOWAY after all reached", noWayAfterReach},
    {"star", star},
    {"many starts and goals far", manyFar},
    {"goal with many links in", goalWithManyInLinks},
    {"random sparse", randomSparse},
};

// Unit numberings that keep the units' order.
struct Numbering {
  const char* name;
  std::function<std::int32_t(std::int32_t)> rename;
};

const Numbering kNumberings[] = {
    {"packed", [](std::int32_t u) { return u; }},
    {"spread", [](std::int32_t u) { return u * 13000000 + (u * 7919) % 1000; }},
    {"negative", [](std::int32_t u) { return std::numeric_limits<std::int32_t>::min() + 3 * u; }},
    // Packed but for a few units far off: the grouped wave's index is then
    // an offset table over the bulk and hashes the others.
    {"packed, the first units far below", [](std::int32_t u) { return u < 3 ? u - 200000 : u; }},
    {"packed, the last units far above", [](std::int32_t u) { return u < 40 ? u : 5000 * u; }},
};

// Builds `shape` with its arcs in a random link order, each written in one
// of the two ways that lead so, some twice, and with links that lead
// nowhere (no arrow, two arrows, a unit to itself) in between.
std::unique_ptr<Graph> build(const Shape& shape, std::uint32_t seed,
                             const std::function<std::int32_t(std::int32_t)>& rename) {
  Rng rng(seed);
  std::vector<Arc> arcs = shape.arcs;
  for (std::size_t i = arcs.size() / 8; i > 0; --i) arcs.push_back(arcs[rng() % arcs.size()]);
  std::shuffle(arcs.begin(), arcs.end(), rng);
  auto graph = std::make_unique<Graph>();
  for (const Arc& arc : arcs) {
    const std::int32_t from = rename(arc.from);
    const std::int32_t to = rename(arc.to);
    if (rng() % 2 == 0) {
      graph->addLink(from, false, "e", true, to);
    } else {
      graph->addLink(to, true, "e", false, from);
    }
    if (rng() % 6 == 0) {
      const bool firstArrow = rng() % 2 == 0;
      graph->addLink(to, firstArrow, "n", !firstArrow, to);
    }
    if (rng() % 8 == 0) graph->addLink(from, true, "n", true, to);
    if (rng() % 8 == 0) graph->addLink(to, false, "n", false, from);
  }
  for (std::int32_t unit : shape.starts) graph->addMarker(rename(unit), false, "m", false, "S");
  for (std::int32_t unit : shape.goals) graph->addMarker(rename(unit), false, "m", false, "T");
  return graph;
}

struct Mode {
  const char* name;
  WaySearchSettings settings;
};

constexpr std::uint64_t kEndless = std::numeric_limits<std::uint64_t>::max();
constexpr std::size_t kRoomy = std::numeric_limits<std::size_t>::max();

const Mode kModes[] = {
    {"default", {}},
    {"passes only", testing::waySettings(kEndless, kRoomy, kDefaultChunkBytes)},
    {"passes only, chunks of 8 bytes", testing::waySettings(kEndless, kRoomy, 8)},
    {"grouped only", testing::waySettings(0, kRoomy, kDefaultChunkBytes)},
    {"grouped only, chunks of 4 bytes", testing::waySettings(0, kRoomy, 4)},
    // The hashed units ranked, as a host short of memory gets them.
    {"grouped only, units ranked, chunks of 8 bytes",
     testing::waySettings(0, kRoomy, 8, std::nullopt, std::nullopt, true)},
    {"buckets", testing::waySettings(0, kRoomy, kDefaultChunkBytes, Grouping::kBuckets)},
    {"buckets, chunks of 4 bytes", testing::waySettings(0, kRoomy, 4, Grouping::kBuckets)},
    // Balls that outgrow their room at every size: the grouping by tail
    // takes over.
    {"buckets, balls full", testing::waySettings(0, kRoomy, 8, Grouping::kBuckets, 3)},
    // Room for the balls of most graphs here but not for all the arcs their
    // backward steps follow: the chain units below the forward ball are
    // found by reading the buckets again.
    {"buckets, steps' arcs past their room",
     testing::waySettings(0, kRoomy, 8, Grouping::kBuckets, 24)},
    {"switch after a few passes, buckets",
     testing::waySettings(150, kRoomy, 12, Grouping::kBuckets, kRoomy)},
    // Budgets of about one, two and three passes over graphs of 50 to 200
    // links: the switch comes at every level.
    {"switch after a few passes", testing::waySettings(150, kRoomy, 12)},
    {"switch after more passes", testing::waySettings(400, kRoomy, kDefaultChunkBytes)},
    {"table full midway", testing::waySettings(kEndless, 12, 24)},
    // Room for the goals' side but not for a star's first level: the
    // passes start over with the starts held at level 1.
    {"table full, one wave held", testing::waySettings(kEndless, 40, kDefaultChunkBytes)},
};

TEST(WayShapesTest, MatchesLiteralWaveInEveryModeAndNumbering) {
  constexpr int kGraphsPerShape = 60;
  int mismatches = 0;
  for (const ShapeKind& kind : kShapes) {
    for (int g = 0; g < kGraphsPerShape && mismatches < 5; ++g) {
      const auto seed = static_cast<std::uint32_t>(0x5a17 + 7919 * g);
      Rng rng(seed);
      const Shape shape = kind.make(rng);
      const auto packed = build(shape, seed, kNumberings[0].rename);
      for (const auto& [start, goal] : {std::pair{"S", "T"}, {"T", "S"}, {"S", "S"}}) {
        const WaySearchResult literal = testing::literalFindWay(*packed, start, goal);
        for (const Numbering& numbering : kNumberings) {
          const auto graph = build(shape, seed, numbering.rename);
          const std::string expected = testing::describeWay(literal, numbering.rename);
          for (const Mode& mode : kModes) {
            const std::string actual = testing::describeWay(
                findWayWith(*graph, start, goal, mode.settings), kNumberings[0].rename);
            if (actual == expected) continue;
            ++mismatches;
            ADD_FAILURE() << kind.name << ", seed " << seed << ", " << numbering.name << ", "
                          << mode.name << ", GETWAY(" << start << "," << goal << "): findWay "
                          << actual << ", literal " << expected << "\n"
                          << "new\n"
                          << testing::renderGraph(*graph);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace korvo
