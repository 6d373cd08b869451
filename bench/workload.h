// Workload: the deterministic graph on which Korvo and its peers are timed.
//
// N links over U = N/2 units numbered 1..U. Each link joins two uniform
// random units (self-links possible), has the label "e0".."e99", no arrow
// with probability 1/100 and otherwise an arrow at exactly one end, chosen at
// random. Markers, all labelled "m" without arrows, in this order: 1000 units
// with the value "A", 1000 other units with "B", U/100 random units with the
// values "v0".."v99" in turn, one "F" on the largest unit of the deepest
// level that the arrows reach from the A units, and last "M" on 50 random
// units of level 5 that are no B units (a question some levels away, as
// most questions on a real graph are: a 5-unit answer). Everything is drawn
// from one seeded generator of our own, so every platform builds the same
// graph.
//
// The workload holds the raw arrays that the peers load and the command
// texts that Korvo loads, formatted in advance so that a load times parsing
// and storing only (SQLite's INSERT texts are made apart, by sqlInsertTexts,
// since only one case needs them).
//
// spreadUnits gives the same graph with its unit numbers spread over the
// whole 32-bit range by a fixed bijection, for the path search on units
// that are not packed.
//
// Example:
//   const Workload w = makeWorkload(100000);
//   for (std::size_t i = 0; i < w.korvoLoad.size(); ++i) send(w.korvoLoad[i]);
//   send("GETWAY(A,F)");  // answers a chain of w.farUnits units
#ifndef KORVO_BENCH_WORKLOAD_H_
#define KORVO_BENCH_WORKLOAD_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace korvo::bench {

inline constexpr std::uint64_t kDefaultSeed = 20240611;
inline constexpr int kLabelCount = 100;
inline constexpr int kMarkedUnitsPerValue = 1000;  // the A units, and the B units
inline constexpr int kValueCount = 100;            // "v0".."v99"
inline constexpr int kMidGoalUnits = 50;           // the M units
inline constexpr int kMidLevel = 5;                // their level from the A units

// End flags as the module keeps them: bit 0 an arrow at the first end, bit 1
// an arrow at the second end.
struct LinkRecord {
  std::int32_t first;
  std::int32_t second;
  std::uint8_t endFlags;
  std::uint8_t label;  // index into linkLabel()
};

struct MarkerRecord {
  std::int32_t unit;
  std::string value;
};

// A link that leads somewhere, from `from` to `to`.
struct DirectedEdge {
  std::int32_t from;
  std::int32_t to;
};

// Zero-ended texts in blocks of a fixed size, so that a timed loop touches
// no allocator and 10^7 commands fit a 32-bit process (no block grows with
// the list; a text never spans two blocks).
class TextList {
 public:
  void add(std::string_view text);
  std::size_t size() const { return texts_.size(); }
  const char* operator[](std::size_t i) const { return texts_[i]; }
  std::size_t bytes() const { return bytes_; }

 private:
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t blockUsed_ = 0;  // bytes taken in blocks_.back()
  std::size_t blockSize_ = 0;  // size of blocks_.back()
  std::vector<const char*> texts_;
  std::size_t bytes_ = 0;
};

struct Workload {
  int linkCount = 0;
  int unitCount = 0;                  // the units are 1..unitCount, or their spreadUnit images
  std::vector<LinkRecord> links;      // in link order
  std::vector<MarkerRecord> markers;  // in marker order
  std::vector<DirectedEdge> edges;    // the links that lead somewhere, in link order

  std::vector<std::int32_t> startUnits;     // carry "A"
  std::vector<std::int32_t> nearGoalUnits;  // carry "B"
  std::int32_t farGoalUnit = 0;             // carries "F"
  std::vector<std::int32_t> midGoalUnits;   // carry "M"
  int nearUnits = 0;  // units in the shortest chain from an A unit to a B unit (0: none)
  int farUnits = 0;   // ... to the F unit: the number of levels reached
  int midUnits = 0;   // ... to an M unit: kMidLevel

  // Random units and values for the one-unit and one-value queries.
  std::vector<std::int32_t> queryUnits;
  std::vector<std::string> queryValues;

  TextList korvoLoad;         // NET commands in link order, then MARKER commands
  TextList getNetQueries;     // GETNET(u,,,,) for each query unit
  TextList getMarkerQueries;  // GETMARKER(,,,,v) for each query value

  std::size_t elementCount() const { return links.size() + markers.size(); }
};

// The workload of `linkCount` links (at least 4000, so that the A and B
// units fit among the N/2 units).
Workload makeWorkload(int linkCount, std::uint64_t seed = kDefaultSeed);

// `packed` (a workload of makeWorkload) with every unit u renamed
// spreadUnit(u): the same links, markers, goals and chain lengths. Only
// korvoLoad is formatted; the one-unit queries are left empty, since a
// negative unit would open their unit slot.
Workload spreadUnits(const Workload& packed);

// A fixed bijection of the 32-bit values that scatters 1, 2, 3, ... over the
// whole signed range (negative numbers included).
std::int32_t spreadUnit(std::int32_t unit);

// SQLite INSERT statements for the elements of `workload`, in the order of
// korvoLoad.
TextList sqlInsertTexts(const Workload& workload);

// The Korvo load commands of `workload` with every label padded with "_" to
// at least `labelSize` bytes (0: the labels as they are), for the memory
// figures at the longest label that the memory budget covers.
TextList korvoLoadCommands(const Workload& workload, std::size_t labelSize);

// "e0".."e99".
std::string_view linkLabel(int index);

// The Korvo command texts of a chain 1 -> 2 -> ... -> `units`, with "S" on
// unit 1 and "T" on the last unit; `spread`: every unit u renamed
// spreadUnit(u).
TextList makeChainCommands(int units, bool spread = false);

// Whether `chain` answers the path question on `workload` from the A units to
// the units carrying `goalValue`: it starts at an A unit, ends at a goal unit,
// and every step follows a link that leads from one unit to the next. Says
// why not in `*why`.
class PathChecker {
 public:
  // `workload` must outlive the checker.
  explicit PathChecker(const Workload& workload);
  [[nodiscard]] bool valid(const std::vector<std::int32_t>& chain, std::string_view goalValue,
                           std::string* why) const;

 private:
  static std::uint64_t key(std::int32_t from, std::int32_t to) {
    return (std::uint64_t{static_cast<std::uint32_t>(from)} << 32) | static_cast<std::uint32_t>(to);
  }

  const Workload& workload_;
  std::unordered_set<std::uint64_t> edges_;
  std::unordered_set<std::int32_t> starts_;
};

// A worst shape for the path search: a graph (start value "A", goal value
// `goal`), and the length of the shortest answer (0: NOWAY). `exact`, when
// not empty, is the one answer there is. Each shape has about `linkCount`
// links:
//   chain  NET(i,-,e,>,i+1) for i = 1..linkCount; A on 1, Z on the last unit.
//   noway  the random graph in two halves that no link joins, the links of
//          the two interleaved; A on 1000 units of one half, Z on 1000 of the
//          other: NOWAY once everything reachable is visited.
//   star   one A unit with linkCount out-links (both orientations, in turn),
//          one more link from the last leaf to the Z unit: a 3-unit answer.
//   many   the workload's graph with Z on its 1000 deepest units: 1000 start
//          and 1000 goal units with a far answer.
//   fanin  the workload's graph of 0.9 linkCount links and one Z unit with
//          linkCount / 10 in-links (10^5 at 10^6) from units at least half
//          the far depth away from the A units.
struct Shape {
  std::string name;
  Workload graph;
  std::string goal;
  int answerUnits = 0;
  std::vector<std::int32_t> exact;
};

// "chain", "noway", "star", "many", "fanin".
const std::vector<std::string>& shapeNames();
Shape makeShape(const std::string& name, int linkCount);
// The same shape with every unit renamed spreadUnit(u).
Shape spreadShape(const Shape& packed);

// Reads a chain of "%d" numbers joined by ","; empty for any other text.
std::vector<std::int32_t> parseChain(std::string_view text);

}  // namespace korvo::bench

#endif  // KORVO_BENCH_WORKLOAD_H_
