// Workload: the deterministic graph on which Korvo and its peers are timed.
//
// N links over U = N/2 units numbered 1..U. Each link joins two uniform
// random units (self-links possible), has the label "e0".."e99", no arrow
// with probability 1/100 and otherwise an arrow at exactly one end, chosen at
// random. Markers, all labelled "m" without arrows, in this order: 1000 units
// with the value "A", 1000 other units with "B", U/100 random units with the
// values "v0".."v99" in turn, and one "F" on the largest unit of the deepest
// level that the arrows reach from the A units. Everything is drawn from one
// seeded generator of our own, so every platform builds the same graph.
//
// The workload holds the raw arrays that the peers load and the command
// texts that Korvo and SQLite load, formatted in advance so that a load
// times parsing and storing only.
//
// Example:
//   const Workload w = makeWorkload(100000);
//   for (std::size_t i = 0; i < w.korvoLoad.size(); ++i) send(w.korvoLoad[i]);
//   send("GETWAY(A,F)");  // answers a chain of w.farUnits units
#ifndef KORVO_BENCH_WORKLOAD_H_
#define KORVO_BENCH_WORKLOAD_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace korvo::bench {

inline constexpr std::uint64_t kDefaultSeed = 20240611;
inline constexpr int kLabelCount = 100;
inline constexpr int kMarkedUnitsPerValue = 1000;  // the A units, and the B units
inline constexpr int kValueCount = 100;            // "v0".."v99"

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

// Zero-ended texts in one buffer, so that a timed loop touches no allocator.
class TextList {
 public:
  void add(std::string_view text);
  std::size_t size() const { return starts_.size(); }
  const char* operator[](std::size_t i) const { return buffer_.data() + starts_[i]; }
  std::size_t bytes() const { return buffer_.size(); }

 private:
  std::string buffer_;
  std::vector<std::size_t> starts_;
};

struct Workload {
  int linkCount = 0;
  int unitCount = 0;
  std::vector<LinkRecord> links;      // in link order
  std::vector<MarkerRecord> markers;  // in marker order
  std::vector<DirectedEdge> edges;    // the links that lead somewhere, in link order

  std::vector<std::int32_t> startUnits;  // carry "A"
  std::vector<std::int32_t> nearGoalUnits;  // carry "B"
  std::int32_t farGoalUnit = 0;             // carries "F"
  int nearUnits = 0;  // units in the shortest chain from an A unit to a B unit (0: none)
  int farUnits = 0;   // ... to the F unit: the number of levels reached

  // Random units and values for the one-unit and one-value queries.
  std::vector<std::int32_t> queryUnits;
  std::vector<std::string> queryValues;

  TextList korvoLoad;        // NET commands in link order, then MARKER commands
  TextList sqlLoad;          // INSERT statements for the same elements, same order
  TextList getNetQueries;    // GETNET(u,,,,) for each query unit
  TextList getMarkerQueries; // GETMARKER(,,,,v) for each query value

  std::size_t elementCount() const { return links.size() + markers.size(); }
};

// The workload of `linkCount` links (at least 4000, so that the A and B
// units fit among the N/2 units).
Workload makeWorkload(int linkCount, std::uint64_t seed = kDefaultSeed);

// The Korvo load commands of `workload` with every label padded with "_" to
// at least `labelSize` bytes (0: the labels as they are), for the memory
// figures at the longest label that the memory budget covers.
TextList korvoLoadCommands(const Workload& workload, std::size_t labelSize);

// "e0".."e99".
std::string_view linkLabel(int index);

// The Korvo command texts of a chain 1 -> 2 -> ... -> `units`, with "S" on
// unit 1 and "T" on the last unit.
TextList makeChainCommands(int units);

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

// Reads a chain of "%d" numbers joined by ","; empty for any other text.
std::vector<std::int32_t> parseChain(std::string_view text);

}  // namespace korvo::bench

#endif  // KORVO_BENCH_WORKLOAD_H_
