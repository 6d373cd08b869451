/*
 * Draws random graphs from a seed, writes them out as command and SQL texts, and judges the chains
 * that a search returns. One generator feeds the links, markers and queries in a fixed order. A
 * breadth-first wave over the directed edges then gives the level of each unit, and from these
 * levels come the goal units and the expected chain lengths. Command texts are formatted last,
 * from the finished records. The named shapes reuse the same parts to build graphs whose answer
 * length is known, and the spread variants only renumber units, so lengths carry over.
 */
#include "workload.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <stdexcept>

namespace korvo::bench {
namespace {

constexpr int kQueryCount = 1000;
// Compared with a draw from 0 to 99, so 1 means about one link in a hundred has no arrow. Such a
// link is loaded but yields no directed edge.
constexpr int kNoArrowPercent = 1;

// SplitMix64: tiny, fast, and the same sequence on every compiler (the
// standard distributions are not).
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  // The state steps by an odd constant, so it runs through all 2^64 values before it repeats. The
  // two multiplications and the shifts only mix the output and do not feed back into the state.
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n); the modulo bias is below 2^-40 for our n.
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(next() % n); }

 private:
  std::uint64_t state_;
};

// The longest 64-bit number takes 20 characters with its sign, so 24 are enough and the error code
// of to_chars need not be looked at.
void appendNumber(std::string& out, std::int64_t n) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, end);
}

// "v0".."v99".
std::string valueText(int index) {
  std::string text = "v";
  appendNumber(text, index);
  return text;
}

// Built on the first call and kept until the program ends, so the views that linkLabel hands out
// do not dangle.
const std::array<std::string, kLabelCount>& labels() {
  static const auto table = [] {
    std::array<std::string, kLabelCount> t;
    for (int i = 0; i < kLabelCount; ++i) {
      std::string& label = t[static_cast<std::size_t>(i)];
      label.push_back('e');
      appendNumber(label, i);
    }
    return t;
  }();
  return table;
}

char firstEndChar(std::uint8_t flags) { return (flags & 1) != 0 ? '<' : '-'; }
char secondEndChar(std::uint8_t flags) { return (flags & 2) != 0 ? '>' : '-'; }

// A link from 3 to 7 with flags 2 and label "e5" becomes NET(3,-,e5,>,7). The label is passed in
// apart from the record so that callers can give a padded one.
std::string netCommand(const LinkRecord& link, std::string_view label) {
  std::string text = "NET(";
  appendNumber(text, link.first);
  text += ',';
  text += firstEndChar(link.endFlags);
  text += ',';
  text += label;
  text += ',';
  text += secondEndChar(link.endFlags);
  text += ',';
  appendNumber(text, link.second);
  text += ')';
  return text;
}

std::string markerCommand(std::int32_t unit, std::string_view value) {
  std::string text = "MARKER(";
  appendNumber(text, unit);
  text += ",-,m,-,";
  text += value;
  text += ')';
  return text;
}

// Levels of the wave from the start units along the arrows: 1 for a start
// unit, 0 for a unit never reached.
std::vector<int> waveLevels(const Workload& w) {
  // Units count from 1, so slot 0 stays unused and unit numbers index directly. This holds only
  // for packed numbers; spread ones may be negative or far too large.
  const auto units = static_cast<std::size_t>(w.unitCount) + 1;
  // Outgoing edges in one flat array: counts go in one slot late, so the running sum turns
  // firstOut[u] into the start of unit u's heads and firstOut[u + 1] into their end. With three
  // units and edges 1->2, 1->3, 2->3 it becomes 0,0,2,3,3: unit 1 owns positions 0 and 1, unit 2
  // owns position 2, unit 3 none.
  std::vector<std::uint32_t> firstOut(units + 1, 0);
  for (const DirectedEdge& e : w.edges) ++firstOut[static_cast<std::size_t>(e.from) + 1];
  for (std::size_t u = 0; u < units; ++u) firstOut[u + 1] += firstOut[u];
  std::vector<std::int32_t> heads(w.edges.size());
  // Write positions, advanced as heads are placed. They are a copy because the wave below still
  // needs the unmoved starts in firstOut.
  std::vector<std::uint32_t> fill(firstOut.begin(), firstOut.end() - 1);
  for (const DirectedEdge& e : w.edges) heads[fill[static_cast<std::size_t>(e.from)]++] = e.to;

  std::vector<int> level(units, 0);
  std::vector<std::int32_t> frontier;
  for (std::int32_t s : w.startUnits) {
    if (level[static_cast<std::size_t>(s)] == 0) {
      level[static_cast<std::size_t>(s)] = 1;
      frontier.push_back(s);
    }
  }
  for (int depth = 1; !frontier.empty(); ++depth) {
    std::vector<std::int32_t> next;
    for (std::int32_t u : frontier) {
      for (std::uint32_t i = firstOut[static_cast<std::size_t>(u)];
           i < firstOut[static_cast<std::size_t>(u) + 1]; ++i) {
        auto v = static_cast<std::size_t>(heads[i]);
        // The level is set when a unit is first met, not when it is expanded. So a unit enters the
        // frontier once, cycles end, and the first level found is the smallest.
        if (level[v] == 0) {
          level[v] = depth + 1;
          next.push_back(heads[i]);
        }
      }
    }
    frontier.swap(next);
  }
  return level;
}

// Appends `link` to the links, and to the edges if it leads somewhere.
void addLink(Workload& w, const LinkRecord& link) {
  w.links.push_back(link);
  // Flags 2 put the arrow at the second end, so the edge runs first to second; flags 1 run it the
  // other way. Other flags add no edge.
  if (link.endFlags == 2) w.edges.push_back({link.first, link.second});
  if (link.endFlags == 1) w.edges.push_back({link.second, link.first});
}

// A link between two uniform random units of first+1 .. first+units.
LinkRecord randomLink(Random& random, std::int32_t first, std::uint32_t units) {
  LinkRecord link{};
  // With first 0 and 50 units this gives 1 to 50. Both ends are drawn independently, so a link may
  // join a unit to itself and the same pair may occur again. Each draw has its own statement,
  // which fixes the order of the draws.
  link.first = first + static_cast<std::int32_t>(1 + random.below(units));
  link.second = first + static_cast<std::int32_t>(1 + random.below(units));
  link.label = static_cast<std::uint8_t>(random.below(kLabelCount));
  if (random.below(100) < kNoArrowPercent) {
    link.endFlags = 0;
  } else {
    link.endFlags = random.below(2) == 0 ? 1 : 2;
  }
  return link;
}

// Each link joins two uniform random units; the ones that lead somewhere
// are also kept as directed edges.
void drawLinks(Random& random, Workload& w) {
  const auto units = static_cast<std::uint32_t>(w.unitCount);
  w.links.reserve(static_cast<std::size_t>(w.linkCount));
  w.edges.reserve(static_cast<std::size_t>(w.linkCount));
  for (int i = 0; i < w.linkCount; ++i) addLink(w, randomLink(random, 0, units));
}

// `count` distinct units of first+1 .. first+units, drawn by a partial shuffle.
std::vector<std::int32_t> distinctUnits(Random& random, std::int32_t first, std::uint32_t units,
                                        std::uint32_t count) {
  std::vector<std::int32_t> pool(units);
  for (std::uint32_t i = 0; i < units; ++i) pool[i] = first + static_cast<std::int32_t>(i + 1);
  // Step i swaps in one of the units not yet taken, from i to the end, so no unit is picked twice.
  // Needs count <= units; otherwise below would be asked for a number under 0.
  for (std::uint32_t i = 0; i < count; ++i) std::swap(pool[i], pool[i + random.below(units - i)]);
  pool.resize(count);
  return pool;
}

// The A units and then the B units: the head of a partial shuffle, so that
// the two sets are disjoint. Then the "v" markers on random units.
void drawMarkers(Random& random, Workload& w) {
  const auto units = static_cast<std::uint32_t>(w.unitCount);
  const std::vector<std::int32_t> pool = distinctUnits(random, 0, units, 2 * kMarkedUnitsPerValue);
  w.startUnits.assign(pool.begin(), pool.begin() + kMarkedUnitsPerValue);
  w.nearGoalUnits.assign(pool.begin() + kMarkedUnitsPerValue,
                         pool.begin() + 2 * kMarkedUnitsPerValue);
  for (std::int32_t u : w.startUnits) w.markers.push_back({u, "A"});
  for (std::int32_t u : w.nearGoalUnits) w.markers.push_back({u, "B"});
  // One marker per hundred units, the values taken in turn so that they occur equally often, give
  // or take one. The unit is drawn freely and may already carry an A, a B or another value.
  for (std::uint32_t i = 0; i < units / 100; ++i) {
    w.markers.push_back({static_cast<std::int32_t>(1 + random.below(units)),
                         valueText(static_cast<int>(i % kValueCount))});
  }
}

// The shortest chain from the start units to any of `goals` (0: none).
int nearestOf(const std::vector<int>& level, const std::vector<std::int32_t>& goals) {
  // Level 0 means not reached, so such goals are skipped, and 0 can also stand for no result yet.
  // Levels 0, 5 and 3 give 3.
  int nearest = 0;
  for (std::int32_t u : goals) {
    const int l = level[static_cast<std::size_t>(u)];
    if (l != 0 && (nearest == 0 || l < nearest)) nearest = l;
  }
  return nearest;
}

// The chain lengths of the two path questions, and the "F" marker on the
// largest unit of the deepest level.
void placeGoals(Workload& w, const std::vector<int>& level) {
  for (std::int32_t u = 1; u <= w.unitCount; ++u) {
    const int l = level[static_cast<std::size_t>(u)];
    if (l >= w.farUnits) {  // ascending u: the largest unit wins a tie
      w.farUnits = l;
      w.farGoalUnit = u;
    }
  }
  // A level counts the units on the chain with both ends included, so a goal's level is the
  // expected chain length as it stands: 1 for a start unit, 2 for its direct successor.
  w.nearUnits = nearestOf(level, w.nearGoalUnits);
  w.markers.push_back({w.farGoalUnit, "F"});
}

// The "M" markers, drawn last so that the rest of the workload is the same
// as without them: random units of level kMidLevel that are no B units.
void drawMidGoals(Random& random, Workload& w, const std::vector<int>& level) {
  // Used only for lookups. The pool is filled in ascending unit order, so the hash order of the
  // set cannot change which units are drawn.
  const std::unordered_set<std::int32_t> near(w.nearGoalUnits.begin(), w.nearGoalUnits.end());
  std::vector<std::int32_t> pool;
  for (std::int32_t u = 1; u <= w.unitCount; ++u) {
    if (level[static_cast<std::size_t>(u)] == kMidLevel && near.count(u) == 0) pool.push_back(u);
  }
  // Few units may lie on that level. With none, no marker is added, no number is drawn and
  // midUnits comes out as 0.
  const std::size_t count = std::min(pool.size(), static_cast<std::size_t>(kMidGoalUnits));
  for (std::size_t i = 0; i < count; ++i) {
    std::swap(pool[i], pool[i + random.below(static_cast<std::uint32_t>(pool.size() - i))]);
    w.midGoalUnits.push_back(pool[i]);
    w.markers.push_back({pool[i], "M"});
  }
  w.midUnits = nearestOf(level, w.midGoalUnits);
}

void drawQueries(Random& random, Workload& w) {
  const auto units = static_cast<std::uint32_t>(w.unitCount);
  // Unit and value are drawn in turn, so changing the number of queries also shifts the draws of
  // the "M" markers that come after.
  for (int i = 0; i < kQueryCount; ++i) {
    w.queryUnits.push_back(static_cast<std::int32_t>(1 + random.below(units)));
    w.queryValues.push_back(valueText(static_cast<int>(random.below(kValueCount))));
  }
}

void formatQueries(Workload& w) {
  for (std::int32_t u : w.queryUnits) {
    std::string text = "GETNET(";
    appendNumber(text, u);
    text += ",,,,)";
    w.getNetQueries.add(text);
  }
  for (const std::string& v : w.queryValues) w.getMarkerQueries.add("GETMARKER(,,,," + v + ")");
}

}  // namespace

// Copies the text and a closing zero into the current block. A block is never resized, and growing
// blocks_ moves only the owning pointers, so the addresses stored in texts_ stay valid as more
// texts are added.
void TextList::add(std::string_view text) {
  const std::size_t need = text.size() + 1;
  if (blocks_.empty() || blockSize_ - blockUsed_ < need) {
    // A text longer than kBlockBytes gets a block of exactly its own size. What was left of the
    // previous block stays unused.
    blockSize_ = std::max(kBlockBytes, need);
    blocks_.push_back(std::make_unique<char[]>(blockSize_));
    blockUsed_ = 0;
  }
  char* at = blocks_.back().get() + blockUsed_;
  std::copy(text.begin(), text.end(), at);
  at[text.size()] = '\0';
  blockUsed_ += need;
  bytes_ += need;
  texts_.push_back(at);
}

std::string_view linkLabel(int index) { return labels()[static_cast<std::size_t>(index)]; }

// The generator is drawn from in this order: links, marked units, query
// units and values. Changing the order changes every graph.
Workload makeWorkload(int linkCount, std::uint64_t seed) {
  // There are half as many units as links, and drawMarkers takes 2 * kMarkedUnitsPerValue distinct
  // ones, so the smallest count let through has just enough units.
  if (linkCount < 4 * kMarkedUnitsPerValue) throw std::invalid_argument("workload too small");
  Workload w;
  w.linkCount = linkCount;
  w.unitCount = linkCount / 2;
  Random random(seed);
  drawLinks(random, w);
  drawMarkers(random, w);
  // Needs the edges and the start units, so it follows drawLinks and drawMarkers. Markers added
  // later do not change the levels.
  const std::vector<int> level = waveLevels(w);
  placeGoals(w, level);
  drawQueries(random, w);
  drawMidGoals(random, w, level);
  // Formatted after the last marker is placed; any earlier and the "F" or "M" markers would be
  // absent from the commands.
  w.korvoLoad = korvoLoadCommands(w, 0);
  formatQueries(w);
  return w;
}

// Different units get different numbers, so links, markers and chains keep their meaning. The
// order of units is lost, and the result is negative when the top bit ends up set.
std::int32_t spreadUnit(std::int32_t unit) {
  // Odd multipliers and xor-shifts are each invertible modulo 2^32.
  auto x = static_cast<std::uint32_t>(unit);
  x *= 0x9E3779B1u;
  x ^= x >> 16;
  x *= 0x85EBCA6Bu;
  x ^= x >> 13;
  return static_cast<std::int32_t>(x);
}

// Renames the units in the links, markers, edges and goals. Chain lengths are copied because
// renaming does not change them. The query lists are not carried over and stay empty in the
// result.
Workload spreadUnits(const Workload& packed) {
  Workload w;
  w.linkCount = packed.linkCount;
  w.unitCount = packed.unitCount;
  w.links = packed.links;
  for (LinkRecord& link : w.links) {
    link.first = spreadUnit(link.first);
    link.second = spreadUnit(link.second);
  }
  w.markers = packed.markers;
  for (MarkerRecord& marker : w.markers) marker.unit = spreadUnit(marker.unit);
  w.edges = packed.edges;
  for (DirectedEdge& e : w.edges) e = {spreadUnit(e.from), spreadUnit(e.to)};
  for (std::int32_t u : packed.startUnits) w.startUnits.push_back(spreadUnit(u));
  for (std::int32_t u : packed.nearGoalUnits) w.nearGoalUnits.push_back(spreadUnit(u));
  w.farGoalUnit = spreadUnit(packed.farGoalUnit);
  for (std::int32_t u : packed.midGoalUnits) w.midGoalUnits.push_back(spreadUnit(u));
  w.nearUnits = packed.nearUnits;
  w.farUnits = packed.farUnits;
  w.midUnits = packed.midUnits;
  w.korvoLoad = korvoLoadCommands(w, 0);
  return w;
}

// One statement per row, in record order, which fixes the rowid order. A link from 3 to 7 with
// flags 2 and label "e5" becomes INSERT INTO link VALUES(3,2,'e5',7). Labels and values go between
// the quotes as they are, so they must not contain a quote themselves.
TextList sqlInsertTexts(const Workload& w) {
  TextList inserts;
  for (const LinkRecord& link : w.links) {
    std::string sql = "INSERT INTO link VALUES(";
    appendNumber(sql, link.first);
    sql += ',';
    appendNumber(sql, link.endFlags);
    sql += ",'";
    sql += linkLabel(link.label);
    sql += "',";
    appendNumber(sql, link.second);
    sql += ')';
    inserts.add(sql);
  }
  for (const MarkerRecord& marker : w.markers) {
    std::string sql = "INSERT INTO marker VALUES(";
    appendNumber(sql, marker.unit);
    sql += ",0,'m','" + marker.value + "')";
    inserts.add(sql);
  }
  return inserts;
}

// labelSize is a minimum: size 6 turns "e7" into "e7____", while 0 leaves the labels alone and
// longer ones are not cut. Each label is padded once up front instead of once per link.
TextList korvoLoadCommands(const Workload& w, std::size_t labelSize) {
  TextList commands;
  std::array<std::string, kLabelCount> padded;
  for (int i = 0; i < kLabelCount; ++i) {
    std::string label(linkLabel(i));
    if (label.size() < labelSize) label.append(labelSize - label.size(), '_');
    padded[static_cast<std::size_t>(i)] = label;
  }
  for (const LinkRecord& link : w.links) commands.add(netCommand(link, padded[link.label]));
  for (const MarkerRecord& marker : w.markers)
    commands.add(markerCommand(marker.unit, marker.value));
  return commands;
}

// Three units give NET(1,-,e,>,2) and NET(2,-,e,>,3), then "S" on unit 1 and "T" on unit 3. With
// spread, every number goes through spreadUnit, but the chain is still written from start to end.
TextList makeChainCommands(int units, bool spread) {
  const auto name = [spread](std::int32_t u) { return spread ? spreadUnit(u) : u; };
  TextList commands;
  for (int u = 1; u < units; ++u) {
    LinkRecord link{name(u), name(u + 1), 2, 0};
    commands.add(netCommand(link, "e"));
  }
  commands.add(markerCommand(name(1), "S"));
  commands.add(markerCommand(name(units), "T"));
  return commands;
}

namespace {

// For the draws that the shapes make themselves, apart from those inside makeWorkload.
constexpr std::uint64_t kShapeSeed = kDefaultSeed + 18;

void markUnits(Workload& w, const std::vector<std::int32_t>& units, const char* value) {
  for (std::int32_t u : units) w.markers.push_back({u, value});
}

// Three links give units 1 to 4 and an answer of 4 units. Only one chain exists, so the exact
// answer is recorded as well as its length.
Shape chainShape(int links) {
  Shape shape{"chain", {}, "Z", links + 1, {}};
  Workload& w = shape.graph;
  w.linkCount = links;
  w.unitCount = links + 1;
  for (std::int32_t u = 1; u <= links; ++u) addLink(w, {u, u + 1, 2, 0});
  w.startUnits = {1};
  markUnits(w, w.startUnits, "A");
  markUnits(w, {links + 1}, "Z");
  shape.exact.reserve(static_cast<std::size_t>(links) + 1);
  for (std::int32_t u = 1; u <= links + 1; ++u) shape.exact.push_back(u);
  return shape;
}

// Even links stay within the lower half of the units and odd ones within the upper half. With 50
// units these are 1 to 25 and 26 to 50. The starts lie below and the goals above, so no chain
// exists and the answer length is 0. Each half must hold at least kMarkedUnitsPerValue units.
Shape nowayShape(int links) {
  Shape shape{"noway", {}, "Z", 0, {}};
  Workload& w = shape.graph;
  w.linkCount = links;
  w.unitCount = links / 2;
  const auto half = static_cast<std::uint32_t>(w.unitCount / 2);
  Random random(kShapeSeed);
  for (int i = 0; i < links; ++i) {
    addLink(w, randomLink(random, (i & 1) != 0 ? static_cast<std::int32_t>(half) : 0, half));
  }
  w.startUnits = distinctUnits(random, 0, half, kMarkedUnitsPerValue);
  markUnits(w, w.startUnits, "A");
  markUnits(w, distinctUnits(random, static_cast<std::int32_t>(half), half, kMarkedUnitsPerValue),
            "Z");
  return shape;
}

// Unit 1 leads to every leaf, and only the last leaf leads on to the goal. With 4 links the leaves
// are 2 to 5, the goal is 6 and the one chain is 1,5,6, so a search has to get through the whole
// fan to find it.
Shape starShape(int links) {
  Shape shape{"star", {}, "Z", 3, {}};
  Workload& w = shape.graph;
  w.linkCount = links;  // and the one link onward
  w.unitCount = links + 2;
  for (std::int32_t leaf = 2; leaf <= links + 1; ++leaf) {
    // Every other link written from the leaf's end, its arrow at the first.
    addLink(w, (leaf & 1) != 0 ? LinkRecord{leaf, 1, 1, 0} : LinkRecord{1, leaf, 2, 0});
  }
  addLink(w, {links + 1, links + 2, 2, 0});
  w.startUnits = {1};
  markUnits(w, w.startUnits, "A");
  markUnits(w, {links + 2}, "Z");
  shape.exact = {1, links + 1, links + 2};
  return shape;
}

// The workload's graph, its markers and its wave levels (0: not reached).
Workload randomGraph(int links, std::vector<int>* level) {
  // The levels depend only on edges and start units, so callers may add markers without computing
  // them again.
  Workload w = makeWorkload(links);
  *level = waveLevels(w);
  return w;
}

Shape manyShape(int links) {
  Shape shape{"many", {}, "Z", 0, {}};
  std::vector<int> level;
  shape.graph = randomGraph(links, &level);
  Workload& w = shape.graph;
  std::vector<std::int32_t> deepest;
  for (std::int32_t u = 1; u <= w.unitCount; ++u) {
    if (level[static_cast<std::size_t>(u)] != 0) deepest.push_back(u);
  }
  // Deepest first. The stable sort leaves equal levels in ascending unit order, so the cut below
  // picks the same units with every standard library.
  std::stable_sort(deepest.begin(), deepest.end(), [&](std::int32_t a, std::int32_t b) {
    return level[static_cast<std::size_t>(a)] > level[static_cast<std::size_t>(b)];
  });
  deepest.resize(std::min<std::size_t>(deepest.size(), kMarkedUnitsPerValue));
  markUnits(w, deepest, "Z");
  // After the cut the last goal is the shallowest one, and the nearest goal sets the answer. Goals
  // on levels 9, 9 and 8 give 8.
  shape.answerUnits = level[static_cast<std::size_t>(deepest.back())];
  return shape;
}

// A tenth of the links all lead into one new goal unit, from units in the deeper part of a random
// graph. The goal has no outgoing link, so the levels of the other units stay right after the
// links are added.
Shape faninShape(int links) {
  Shape shape{"fanin", {}, "Z", 0, {}};
  std::vector<int> level;
  const int fanIn = links / 10;
  // The remaining links form the graph, raised if need be to the least that makeWorkload accepts.
  shape.graph = randomGraph(std::max(links - fanIn, 4 * kMarkedUnitsPerValue), &level);
  Workload& w = shape.graph;
  // Rounded up: with a deepest level of 9, only units on level 5 or deeper may lead to the goal,
  // which keeps the answer from being trivially short.
  const int depth = (w.farUnits + 1) / 2;
  std::vector<std::int32_t> far;
  for (std::int32_t u = 1; u <= w.unitCount; ++u) {
    if (level[static_cast<std::size_t>(u)] >= depth) far.push_back(u);
  }
  // Takes the next free number. The level table has no entry for it, so only the source units may
  // be looked up there.
  const std::int32_t goal = ++w.unitCount;
  Random random(kShapeSeed);
  int nearest = w.farUnits;
  for (int i = 0; i < fanIn; ++i) {
    const std::int32_t from = far[random.below(static_cast<std::uint32_t>(far.size()))];
    nearest = std::min(nearest, level[static_cast<std::size_t>(from)]);
    addLink(w, (i & 1) != 0 ? LinkRecord{goal, from, 1, 0} : LinkRecord{from, goal, 2, 0});
  }
  w.linkCount = static_cast<int>(w.links.size());
  markUnits(w, {goal}, "Z");
  // The goal lies one unit past its shallowest source: sources on levels 6 and 8 give a chain of 7
  // units.
  shape.answerUnits = nearest + 1;
  return shape;
}

}  // namespace

// Each name here must have its branch in makeShape, which throws for a name it does not know.
const std::vector<std::string>& shapeNames() {
  static const std::vector<std::string> names{"chain", "noway", "star", "many", "fanin"};
  return names;
}

Shape makeShape(const std::string& name, int linkCount) {
  Shape shape = name == "chain"   ? chainShape(linkCount)
                : name == "noway" ? nowayShape(linkCount)
                : name == "star"  ? starShape(linkCount)
                : name == "many"  ? manyShape(linkCount)
                : name == "fanin" ? faninShape(linkCount)
                                  : throw std::invalid_argument("no shape " + name);
  // Formatted anew here because the shapes add links or markers after their graph is made; the
  // text that makeWorkload stored would lack the "Z" goals.
  shape.graph.korvoLoad = korvoLoadCommands(shape.graph, 0);
  return shape;
}

// The exact chain is renumbered unit by unit in its old order, so it can be compared directly with
// an answer from the spread graph.
Shape spreadShape(const Shape& packed) {
  Shape shape{packed.name, spreadUnits(packed.graph), packed.goal, packed.answerUnits, {}};
  shape.exact.reserve(packed.exact.size());
  for (std::int32_t u : packed.exact) shape.exact.push_back(spreadUnit(u));
  return shape;
}

PathChecker::PathChecker(const Workload& workload) : workload_(workload) {
  edges_.reserve(workload.edges.size());
  // Parallel links in the same direction fall together into one entry; only whether some link
  // leads from one unit to the other matters.
  for (const DirectedEdge& e : workload.edges) edges_.insert(key(e.from, e.to));
  starts_.insert(workload.startUnits.begin(), workload.startUnits.end());
}

// Checks the start, the goal and each step, and writes to why only when it returns false. Length
// is not judged, so a detour along arrows passes and callers compare the size themselves.
bool PathChecker::valid(const std::vector<std::int32_t>& chain, std::string_view goalValue,
                        std::string* why) const {
  if (chain.empty()) {
    *why = "no chain";
    return false;
  }
  if (starts_.count(chain.front()) == 0) {
    *why = "does not start at an A unit";
    return false;
  }
  const bool endsAtGoal = std::any_of(
      workload_.markers.begin(), workload_.markers.end(),
      [&](const MarkerRecord& m) { return m.unit == chain.back() && m.value == goalValue; });
  if (!endsAtGoal) {
    *why = "does not end at a unit marked " + std::string(goalValue);
    return false;
  }
  // A chain of one unit has no step to check and passes if that unit is both a start and a goal.
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    if (edges_.count(key(chain[i], chain[i + 1])) == 0) {
      *why =
          "no link leads from " + std::to_string(chain[i]) + " to " + std::to_string(chain[i + 1]);
      return false;
    }
  }
  return true;
}

// Reads "4,17,9" as 4, 17, 9. Anything malformed, such as "4,,9", "4, 17" or a number beyond 32
// bits, gives an empty chain, never a partial one. Empty text gives the same result, so callers
// cannot tell the two apart.
std::vector<std::int32_t> parseChain(std::string_view text) {
  std::vector<std::int32_t> chain;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    std::int32_t n = 0;
    auto [next, error] = std::from_chars(p, end, n);
    if (error != std::errc() || next == p) return {};
    chain.push_back(n);
    p = next;
    if (p < end) {
      if (*p != ',') return {};
      ++p;
      // A comma must be followed by another number; without this test "4," would pass as a chain
      // of one unit.
      if (p == end) return {};
    }
  }
  return chain;
}

}  // namespace korvo::bench
