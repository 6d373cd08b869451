// The search runs over working data built in one pass over the links: the
// links that can be followed become arcs between dense unit ids (see
// UnitIndex), grouped by tail (see LeavingArcs). The wave is a breadth-first
// search level by level, and the walk back follows, from each unit, the last
// arc in link order that entered it from one level lower, which the wave
// notes as it goes. This gives exactly what the level map passes give:
// levels are shortest distances whatever the order inside a level, ids keep
// unit order for the smallest goal, and arc numbers keep link order for the
// tie rule.
#include "queries/way_search.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <span>

#include "queries/leaving_arcs.h"
#include "queries/unit_index.h"

namespace korvo {
namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// How many queued units ahead the wave asks for a unit's group bounds, and
// for the group itself.
constexpr std::uint32_t kOffsetsAhead = 32;
constexpr std::uint32_t kArcsAhead = 16;

// Asks for the cache line at `address` ahead of its use.
inline void prefetch(const void* address) {
#if defined(__GNUC__)
  __builtin_prefetch(address);
#else
  (void)address;
#endif
}

// One bit per unit id.
class UnitSet {
 public:
  explicit UnitSet(std::uint32_t unitCount) : words_((std::size_t{unitCount} + 63) / 64, 0) {}
  bool contains(std::uint32_t unit) const { return (words_[unit >> 6] & bit(unit)) != 0; }
  void insert(std::uint32_t unit) { words_[unit >> 6] |= bit(unit); }
  void erase(std::uint32_t unit) { words_[unit >> 6] &= ~bit(unit); }

 private:
  static std::uint64_t bit(std::uint32_t unit) { return std::uint64_t{1} << (unit & 63); }

  std::vector<std::uint64_t> words_;
};

// The units of the markers whose value is `startValue` and of those whose
// value is `goalValue`, in marker order.
void collectMarkerUnits(const Graph& graph, std::string_view startValue,
                        std::string_view goalValue, std::vector<std::uint32_t>* starts,
                        std::vector<std::int32_t>* goals) {
  for (const auto& owned : graph.markers()) {
    const std::string_view value = owned->value();
    if (value == startValue) starts->push_back(static_cast<std::uint32_t>(owned->unitNumber()));
    if (value == goalValue) goals->push_back(owned->unitNumber());
  }
}

// The smallest and the largest unit number seen.
struct UnitBounds {
  std::int32_t low = std::numeric_limits<std::int32_t>::max();
  std::int32_t high = std::numeric_limits<std::int32_t>::min();

  void add(std::int32_t unit) {
    low = std::min(low, unit);
    high = std::max(high, unit);
  }
};

// Writes, for every link that leads somewhere else, its tail and then its
// head, in link order, from `ends` on (room for two per link), and returns
// how many it wrote; `bounds` takes in their units. A link with no arrow or
// with two never leads anywhere, and a link from a unit to itself never
// changes a level or a choice. Free of branches on the arrows, which are
// random.
std::size_t collectArcs(const Graph& graph, std::uint32_t* ends, UnitBounds* bounds) {
  std::size_t count = 0;
  UnitBounds seen = *bounds;
  for (const auto& owned : graph.links()) {
    const std::uint8_t flags = owned->endFlags();
    const std::int32_t first = owned->unitNumber();
    const std::int32_t second = owned->secondUnitNumber();
    const bool backwards = flags == kFirstArrow;
    const bool leads = (backwards || flags == kSecondArrow) && first != second;
    ends[count] = static_cast<std::uint32_t>(backwards ? second : first);
    ends[count + 1] = static_cast<std::uint32_t>(backwards ? first : second);
    count += leads ? 2 : 0;
    if (leads) {
      seen.add(first);
      seen.add(second);
    }
  }
  *bounds = seen;
  return count;
}

}  // namespace

WaySearchResult findWay(const Graph& graph, std::string_view startValue,
                        std::string_view goalValue) {
  WaySearchResult result;

  std::vector<std::uint32_t> starts;
  std::vector<std::int32_t> goals;
  collectMarkerUnits(graph, startValue, goalValue, &starts, &goals);
  if (starts.empty()) {
    result.outcome = WayOutcome::kNoStart;
    return result;
  }
  if (goals.empty()) {
    result.outcome = WayOutcome::kNoGoal;
    return result;
  }

  // The start units go behind the arc ends, so that one index gives both
  // their ids.
  const std::uint64_t endCount = std::uint64_t{graph.links().size()} * 2 + starts.size();
  if (endCount > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  auto endsStorage =
      std::make_unique_for_overwrite<std::uint32_t[]>(static_cast<std::size_t>(endCount));
  UnitBounds bounds;
  const std::size_t arcEnds = collectArcs(graph, endsStorage.get(), &bounds);
  std::copy(starts.begin(), starts.end(), endsStorage.get() + arcEnds);
  for (std::uint32_t bits : starts) bounds.add(static_cast<std::int32_t>(bits));
  const UnitIndex index = UnitIndex::build({endsStorage.get(), arcEnds + starts.size()},
                                           bounds.low, bounds.high);
  const std::uint32_t unitCount = index.size();
  const std::uint32_t bias = index.bias();
  for (std::size_t i = 0; i < starts.size(); ++i) starts[i] = endsStorage[arcEnds + i] - bias;
  const std::span<const std::uint32_t> ends(endsStorage.get(), arcEnds);

  LeavingArcs leaving;
  groupLeavingArcs(ends, bias, unitCount, &leaving);

  UnitSet goalSet(unitCount);
  for (std::int32_t unit : goals) {
    if (auto id = index.find(unit)) goalSet.insert(*id);
  }

  // The wave, one level at a time. The queue holds the reached units level
  // after level: level d is queue[levelStarts[d - 1], levelStarts[d]). Every
  // arc leaving a level is looked at, so the walk back's choice for a unit
  // of the next level, the last arc in link order that enters it from this
  // level, is among what the wave sees: the arc that first reaches the unit
  // (kept beside it in the queue) and the later arcs into units reached
  // earlier in the same pass (kept in `later`, pass after pass). All of this
  // is written in order; only the two sets, one bit per unit, are written
  // at random, and they stay in cache. `fresh` holds the level being filled.
  const std::size_t arcCount = arcEnds / 2;
  UnitSet reached(unitCount);
  UnitSet fresh(unitCount);
  auto queue = std::make_unique_for_overwrite<std::uint32_t[]>(unitCount);
  auto firstArcIn = std::make_unique_for_overwrite<std::uint32_t[]>(unitCount);
  auto later = std::make_unique_for_overwrite<LeavingArc[]>(arcCount);
  std::uint32_t queueEnd = 0;
  std::uint32_t laterEnd = 0;
  std::uint32_t found = kNone;
  for (std::uint32_t unit : starts) {
    if (reached.contains(unit)) continue;
    reached.insert(unit);
    queue[queueEnd++] = unit;
    if (goalSet.contains(unit)) found = std::min(found, unit);
  }
  std::vector<std::uint32_t> levelStarts{0, queueEnd};
  std::vector<std::uint32_t> laterStarts{0};  // [d - 1]: where pass d's entries begin
  const LeavingArc* const arcs = leaving.arcs.get();
  const std::uint32_t* const offsets = leaving.offsets.data();
  std::uint32_t* const queued = queue.get();
  while (found == kNone && levelStarts.back() != levelStarts[levelStarts.size() - 2]) {
    const std::uint32_t levelEnd = levelStarts.back();
    for (std::uint32_t q = levelStarts[levelStarts.size() - 2]; q != levelEnd; ++q) {
      // The units' groups lie anywhere in memory: ask for them early.
      if (q + kOffsetsAhead < queueEnd) prefetch(&offsets[queued[q + kOffsetsAhead]]);
      if (q + kArcsAhead < queueEnd) prefetch(&arcs[offsets[queued[q + kArcsAhead]]]);
      const std::uint32_t unit = queued[q];
      for (std::uint32_t e = offsets[unit], stop = offsets[unit + 1]; e != stop; ++e) {
        const LeavingArc arc = arcs[e];
        if (!reached.contains(arc.head)) {
          reached.insert(arc.head);
          fresh.insert(arc.head);
          firstArcIn[queueEnd] = arc.number;
          queued[queueEnd++] = arc.head;
          if (goalSet.contains(arc.head)) found = std::min(found, arc.head);
        } else if (fresh.contains(arc.head)) {
          later[laterEnd++] = arc;
        }
      }
    }
    for (std::uint32_t q = levelEnd; q != queueEnd; ++q) fresh.erase(queued[q]);
    levelStarts.push_back(queueEnd);
    laterStarts.push_back(laterEnd);
  }
  if (found == kNone) {
    result.outcome = WayOutcome::kNoWay;
    return result;
  }

  // The walk back, from the found unit on the last level to a start unit:
  // at a unit on level d, the last of the arcs from level d - 1 into it;
  // arc k's tail is ends[2k].
  const auto levelCount = static_cast<std::uint32_t>(levelStarts.size() - 1);
  result.chain.resize(levelCount);
  std::uint32_t unit = found;
  for (std::uint32_t depth = levelCount; depth > 1; --depth) {
    result.chain[depth - 1] = index.unitAt(unit);
    const std::uint32_t* const level = queued + levelStarts[depth - 1];
    const std::uint32_t* const levelEnd = queued + levelStarts[depth];
    const std::uint32_t* const at = std::find(level, levelEnd, unit);
    std::uint32_t choice = firstArcIn[static_cast<std::size_t>(at - queued)];
    for (std::uint32_t c = laterStarts[depth - 2]; c != laterStarts[depth - 1]; ++c) {
      if (later[c].head == unit) choice = std::max(choice, later[c].number);
    }
    unit = ends[2 * std::size_t{choice}] - bias;
  }
  result.chain[0] = index.unitAt(unit);
  result.outcome = WayOutcome::kFound;
  return result;
}

}  // namespace korvo
