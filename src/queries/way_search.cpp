// The search runs over working data built from one pass over the links: the
// links that can be followed become arcs between dense unit ids (see
// UnitIndex). The wave is a breadth-first search level by level: the first
// level by one pass over the arcs, the others over the arcs grouped by tail
// (see LeavingArcs), built only when a second level must be followed. The
// walk back follows, from each unit, the last arc in link order that entered
// it from one level lower, which the wave notes as it goes. This gives
// exactly what the level map passes give: levels are shortest distances
// whatever the order inside a level, ids keep unit order for the smallest
// goal, and arc numbers keep link order for the tie rule.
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

// How far ahead memory is asked for during the wave: the group bounds and
// the group of a queued unit.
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
  for (const Marker& marker : graph.markers()) {
    const std::string_view value = marker.value();
    if (value == startValue) starts->push_back(static_cast<std::uint32_t>(marker.unitNumber()));
    if (value == goalValue) goals->push_back(marker.unitNumber());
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
  for (const LinkKey& key : graph.linkKeys()) {
    const std::uint8_t flags = key.endFlags;
    const std::int32_t first = key.unitNumber;
    const std::int32_t second = key.secondUnitNumber;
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

// The wave's state, level after level. The queue holds the reached units:
// level d is queue[levelStarts[d - 1], levelStarts[d]), and likewise for
// `later` and laterStarts. Every arc leaving a level is followed, so the
// walk back's choice for a unit of the next level, the last arc in link
// order that enters it from this level, is among what the wave sees: the
// arc that first reaches the unit (kept beside it in the queue) and the
// later arcs into units reached earlier in the same level (kept in
// `later`). All of this is written in order; only the two sets, one bit per
// unit, are written at random, and they stay in cache. `fresh` holds the
// level being filled.
class Wave {
 public:
  Wave(std::uint32_t unitCount, std::size_t arcCount, const UnitSet& goals)
      : goals_(goals),
        reached_(unitCount),
        fresh_(unitCount),
        queue_(std::make_unique_for_overwrite<std::uint32_t[]>(unitCount)),
        firstArcIn_(std::make_unique_for_overwrite<std::uint32_t[]>(unitCount)),
        later_(std::make_unique_for_overwrite<LeavingArc[]>(arcCount)) {}

  // Puts a start unit on level 1; call before the first closeLevel().
  void addStart(std::uint32_t unit) {
    if (reached_.contains(unit)) return;
    reached_.insert(unit);
    queue_[queueEnd_++] = unit;
    noteGoal(unit);
  }

  // Ends the level being filled. False when it holds no unit: the wave has
  // run out.
  bool closeLevel() {
    const std::uint32_t begin = levelStarts_.back();
    for (std::uint32_t q = begin; q != queueEnd_; ++q) fresh_.erase(queue_[q]);
    levelStarts_.push_back(queueEnd_);
    laterStarts_.push_back(laterEnd_);
    return queueEnd_ != begin;
  }

  // Follows `arc`, which leaves a unit of the current level.
  void follow(LeavingArc arc) {
    if (!reached_.contains(arc.head)) {
      reached_.insert(arc.head);
      fresh_.insert(arc.head);
      firstArcIn_[queueEnd_] = arc.number;
      queue_[queueEnd_++] = arc.head;
      noteGoal(arc.head);
    } else if (fresh_.contains(arc.head)) {
      later_[laterEnd_++] = arc;
    }
  }

  // The current level, the last one closed, as a range of the queue, and
  // the end of what the queue holds so far.
  const std::uint32_t* levelBegin() const {
    return queue_.get() + levelStarts_[levelStarts_.size() - 2];
  }
  const std::uint32_t* levelEnd() const { return queue_.get() + levelStarts_.back(); }
  const std::uint32_t* queueEnd() const { return queue_.get() + queueEnd_; }

  // Only while the first level is current: whether `unit` is on it.
  bool onFirstLevel(std::uint32_t unit) const {
    return reached_.contains(unit) && !fresh_.contains(unit);
  }

  // The goal unit with the smallest id on the levels closed so far, or kNone.
  std::uint32_t found() const { return found_; }

  // The chain from a start unit to found(): at each unit on level d, the
  // tail of the last arc in link order from level d - 1 into it. Arc k's
  // tail has the id ends[2k] - bias.
  void walkBack(std::span<const std::uint32_t> ends, std::uint32_t bias, const UnitIndex& index,
                std::vector<std::int32_t>* chain) const {
    const auto levelCount = static_cast<std::uint32_t>(levelStarts_.size() - 1);
    chain->resize(levelCount);
    std::uint32_t unit = found_;
    for (std::uint32_t depth = levelCount; depth > 1; --depth) {
      (*chain)[depth - 1] = index.unitAt(unit);
      const std::uint32_t* const level = queue_.get() + levelStarts_[depth - 1];
      const std::uint32_t* const levelEnd = queue_.get() + levelStarts_[depth];
      const auto at = static_cast<std::size_t>(std::find(level, levelEnd, unit) - queue_.get());
      std::uint32_t choice = firstArcIn_[at];
      for (std::uint32_t c = laterStarts_[depth - 1]; c != laterStarts_[depth]; ++c) {
        if (later_[c].head == unit) choice = std::max(choice, later_[c].number);
      }
      unit = ends[2 * std::size_t{choice}] - bias;
    }
    (*chain)[0] = index.unitAt(unit);
  }

 private:
  void noteGoal(std::uint32_t unit) {
    if (goals_.contains(unit)) found_ = std::min(found_, unit);
  }

  const UnitSet& goals_;
  UnitSet reached_;
  UnitSet fresh_;
  std::unique_ptr<std::uint32_t[]> queue_;
  std::unique_ptr<std::uint32_t[]> firstArcIn_;
  std::unique_ptr<LeavingArc[]> later_;
  std::uint32_t queueEnd_ = 0;
  std::uint32_t laterEnd_ = 0;
  std::vector<std::uint32_t> levelStarts_{0};
  std::vector<std::uint32_t> laterStarts_{0};  // level d's: later_[[d - 1], [d])
  std::uint32_t found_ = kNone;
};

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

  UnitSet goalSet(unitCount);
  for (std::int32_t unit : goals) {
    if (auto id = index.find(unit)) goalSet.insert(*id);
  }

  Wave wave(unitCount, ends.size() / 2, goalSet);
  for (std::uint32_t unit : starts) wave.addStart(unit);
  bool more = wave.closeLevel();
  // The first level is followed by one pass over all arcs: many searches
  // end right after it, and then grouping the arcs by tail would cost more
  // than the whole search.
  if (wave.found() == kNone && more) {
    for (std::size_t i = 0; i < ends.size(); i += 2) {
      const std::uint32_t tail = ends[i] - bias;
      if (wave.onFirstLevel(tail)) {
        wave.follow({ends[i + 1] - bias, static_cast<std::uint32_t>(i / 2)});
      }
    }
    more = wave.closeLevel();
  }
  if (wave.found() == kNone && more) {
    LeavingArcs leaving;
    groupLeavingArcs(ends, bias, unitCount, &leaving);
    const LeavingArc* const arcs = leaving.arcs.get();
    const std::uint32_t* const offsets = leaving.offsets.data();
    while (wave.found() == kNone && more) {
      const std::uint32_t* const levelEnd = wave.levelEnd();
      for (const std::uint32_t* q = wave.levelBegin(); q != levelEnd; ++q) {
        // The units' groups lie anywhere in memory: ask for them early.
        if (q + kOffsetsAhead < wave.queueEnd()) prefetch(&offsets[q[kOffsetsAhead]]);
        if (q + kArcsAhead < wave.queueEnd()) prefetch(&arcs[offsets[q[kArcsAhead]]]);
        for (std::uint32_t e = offsets[*q], stop = offsets[*q + 1]; e != stop; ++e) {
          wave.follow(arcs[e]);
        }
      }
      more = wave.closeLevel();
    }
  }
  if (wave.found() == kNone) {
    result.outcome = WayOutcome::kNoWay;
    return result;
  }
  wave.walkBack(ends, bias, index, &result.chain);
  result.outcome = WayOutcome::kFound;
  return result;
}

}  // namespace korvo
