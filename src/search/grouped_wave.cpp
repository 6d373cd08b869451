// The wave over the arcs grouped by tail, for searches that passes over the
// link keys would cost more than grouping. It goes in three parts:
//
// - The first two levels, by one pass over the link keys (firstLevels),
//   which also measures the arcs for the grouping.
// - The wave (Wave), a breadth-first search level by level over the arcs
//   grouped by tail (see LeavingArcs) between dense unit ids (see
//   UnitIndex). For each unit it keeps the last link in link order that
//   reached it from the level before, the walk back's choice.
// - The walk back (Wave::walkBack), from the found unit along those links.
//
// Levels are shortest distances whatever the order inside a level, the
// smallest goal is found by comparing unit numbers, and link numbers keep
// link order for the tie rule: the answer is the literal wave's.
#include "search/grouped_wave.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>

#include "search/leaving_arcs.h"
#include "search/unit_index.h"
#include "search/way_ends.h"

namespace korvo {
namespace {

// How far ahead memory is asked for during the wave: the group bounds and
// the group of a queued unit.
constexpr std::uint32_t kOffsetsAhead = 32;
constexpr std::uint32_t kArcsAhead = 16;

// The smallest and the largest unit number seen.
struct UnitBounds {
  std::int32_t low = std::numeric_limits<std::int32_t>::max();
  std::int32_t high = std::numeric_limits<std::int32_t>::min();

  void add(std::int32_t unit) {
    low = std::min(low, unit);
    high = std::max(high, unit);
  }
  std::uint64_t range() const { return static_cast<std::uint64_t>(std::int64_t{high} - low) + 1; }
};

// Calls `visit(unit)` for each of `units`, in order.
template <typename Visit>
void forEachUnit(const ChunkedArray<std::int32_t>& units, Visit visit) {
  for (std::size_t i = 0; i < units.size(); ++i) visit(units[i]);
}

// The distinct units of `units` as a hashed index (so a unit named by many
// markers counts once).
UnitIndex markerIndex(const ChunkedArray<std::int32_t>& units, std::size_t chunkBytes) {
  UnitIndex index = UnitIndex::hashed(units.size(), chunkBytes);
  forEachUnit(units, [&](std::int32_t unit) { index.insert(unit); });
  return index;
}

// A quick "surely not" for the start units, so that the pass over every link
// tests most tails with one bit: 2^18 bits (32 KiB, within a first-level
// cache), one per hash of a unit number.
class StartFilter {
 public:
  void add(std::int32_t unit) { bits_[slot(unit) >> 6] |= std::uint64_t{1} << (slot(unit) & 63); }
  bool mayHold(std::int32_t unit) const {
    return ((bits_[slot(unit) >> 6] >> (slot(unit) & 63)) & 1) != 0;
  }

 private:
  static std::uint32_t slot(std::int32_t unit) {
    return (static_cast<std::uint32_t>(unit) * 0x9E3779B1u) >> (32 - kSlotBits);
  }

  static constexpr unsigned kSlotBits = 18;
  std::array<std::uint64_t, (std::size_t{1} << kSlotBits) / 64> bits_{};
};

// What the first pass over the links learns.
struct FirstLevels {
  std::uint32_t foundUnitLink = kNoId;  // the link that reaches the found unit on level 2
  std::int32_t foundUnit = 0;
  bool secondLevel = false;  // some unit is on level 2
  std::size_t arcCount = 0;
  UnitBounds bounds;  // of the links' units, arcs or not
};

// Links scanned at a time by the first pass, whose "maybe a start" links
// are then looked at one by one.
constexpr std::size_t kScanBlock = 512;

// Counts and bounds of the arcs of one block of keys, the bounds kept
// apart for the first and the second unit of a link (which of them is the
// tail does not matter here).
struct BlockTotals {
  std::size_t arcCount = 0;
  std::int32_t low[2] = {std::numeric_limits<std::int32_t>::max(),
                         std::numeric_limits<std::int32_t>::max()};
  std::int32_t high[2] = {std::numeric_limits<std::int32_t>::min(),
                          std::numeric_limits<std::int32_t>::min()};
};

// Scans keys[0, n), n <= kScanBlock, adding to `totals`, and writes to
// `maybe` the places of the arcs whose tail passes the filter; returns how
// many. No branch per link: the arrows are random, and a start tail is rare.
// The bounds take every link's units, arcs or not: cheaper, and a wider
// range only makes the wave's index larger within its own limit.
std::size_t scanBlock(const LinkKey* key, std::size_t n, const StartFilter& filter,
                      std::uint32_t* maybe, BlockTotals* totals) {
  std::size_t arcCount = totals->arcCount;
  std::int32_t low0 = totals->low[0];
  std::int32_t low1 = totals->low[1];
  std::int32_t high0 = totals->high[0];
  std::int32_t high1 = totals->high[1];
  std::size_t found = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::int32_t tail = 0;
    std::int32_t head = 0;
    const std::uint32_t isArc = arcOf(key[i], &tail, &head) ? 1 : 0;
    arcCount += isArc;
    low0 = std::min(low0, key[i].unitNumber);
    low1 = std::min(low1, key[i].secondUnitNumber);
    high0 = std::max(high0, key[i].unitNumber);
    high1 = std::max(high1, key[i].secondUnitNumber);
    maybe[found] = static_cast<std::uint32_t>(i);
    found += isArc & static_cast<std::uint32_t>(filter.mayHold(tail));
  }
  totals->arcCount = arcCount;
  totals->low[0] = low0;
  totals->low[1] = low1;
  totals->high[0] = high0;
  totals->high[1] = high1;
  return found;
}

// Levels 1 and 2 with no start unit a goal: level 2 is the heads of the arcs
// leaving start units that are not start units themselves. The found unit
// is the smallest goal among them, reached (for the walk back) by the last
// such arc into it. The pass goes block by block over the keys' chunks.
FirstLevels firstLevels(const LinkKeys& keys, const StartFilter& filter, const UnitIndex& starts,
                        const UnitIndex& goals, std::size_t chunkBytes) {
  FirstLevels levels;
  // For each goal unit, the last link in link order from level 1 into it.
  ChunkedArray<std::uint32_t> lastFromStart(goals.size(), chunkBytes);
  lastFromStart.fill(kNoId);
  BlockTotals totals;
  std::array<std::uint32_t, kScanBlock> maybe;
  for (std::size_t c = 0, chunks = keys.chunkCount(); c < chunks; ++c) {
    const auto chunk = keys.chunk(c);
    for (std::size_t begin = 0; begin < chunk.size(); begin += kScanBlock) {
      const LinkKey* const block = chunk.data() + begin;
      const std::size_t n = std::min(kScanBlock, chunk.size() - begin);
      const std::size_t found = scanBlock(block, n, filter, maybe.data(), &totals);
      for (std::size_t m = 0; m < found; ++m) {
        std::int32_t tail = 0;
        std::int32_t head = 0;
        arcOf(block[maybe[m]], &tail, &head);
        if (!starts.find(tail) || starts.find(head)) continue;
        levels.secondLevel = true;
        if (auto goal = goals.find(head)) {
          lastFromStart[*goal] = static_cast<std::uint32_t>(keys.chunkStart(c) + begin + maybe[m]);
        }
      }
    }
  }
  levels.arcCount = totals.arcCount;
  levels.bounds.low = std::min(totals.low[0], totals.low[1]);
  levels.bounds.high = std::max(totals.high[0], totals.high[1]);
  // A goal's unit number is the head of the link that reached it.
  for (std::size_t g = 0; g < goals.size(); ++g) {
    const std::uint32_t link = lastFromStart[g];
    if (link == kNoId) continue;
    const std::int32_t unit = headOf(keys[link]);
    if (levels.foundUnitLink == kNoId || unit < levels.foundUnit) {
      levels.foundUnitLink = link;
      levels.foundUnit = unit;
    }
  }
  return levels;
}

// The wave's state, level after level. The queue holds the reached units in
// the order reached: the current level is queue[levelBegin_, levelEnd_) and
// the level being filled follows it. `fresh` marks the units of the level
// being filled, so that a later arc into one of them can still become its
// choice: lastIn[u] is the last link in link order that reached u from the
// level before. Unit numbers are taken from the links (or the start units)
// only where a goal is met, so that ids need not keep unit order.
class Wave {
 public:
  Wave(const LinkKeys& keys, std::uint32_t unitCount, const ChunkedBits& goals,
       std::size_t chunkBytes)
      : keys_(keys),
        goals_(goals),
        reached_(unitCount, chunkBytes),
        fresh_(unitCount, chunkBytes),
        queue_(unitCount, chunkBytes),
        lastIn_(unitCount, chunkBytes) {}

  // Puts a start unit on level 1; call before the first closeLevel().
  void addStart(std::uint32_t id, std::int32_t unit) {
    if (reached_.contains(id)) return;
    reached_.insert(id);
    queue_[queueEnd_++] = id;
    if (goals_.contains(id)) noteGoal(id, unit);
  }

  // Follows the link numbered `link` from a unit of the current level to
  // the unit `head`.
  void follow(std::uint32_t head, std::uint32_t link) {
    if (!reached_.contains(head)) {
      reached_.insert(head);
      fresh_.insert(head);
      lastIn_[head] = link;
      queue_[queueEnd_++] = head;
      if (goals_.contains(head)) noteGoal(head, headOf(keys_[link]));
    } else if (fresh_.contains(head)) {
      lastIn_[head] = std::max(lastIn_[head], link);
    }
  }

  // Ends the level being filled, which becomes the current level. False
  // when it holds no unit: the wave has run out.
  bool closeLevel() {
    for (std::uint32_t q = levelEnd_; q != queueEnd_; ++q) fresh_.erase(queue_[q]);
    levelBegin_ = levelEnd_;
    levelEnd_ = queueEnd_;
    if (levelBegin_ == levelEnd_) return false;
    ++levels_;
    return true;
  }

  // Follows every arc leaving the current level.
  void followLevel(const LeavingArcs& leaving) {
    const ChunkedArray<std::uint32_t>& offsets = leaving.offsets;
    const ChunkedArray<LeavingArc>& arcs = leaving.arcs;
    for (std::uint32_t q = levelBegin_; q != levelEnd_; ++q) {
      // The units' groups lie anywhere in memory: ask for them early.
      if (q + kOffsetsAhead < queueEnd_) prefetch(&offsets[queue_[q + kOffsetsAhead]]);
      if (q + kArcsAhead < queueEnd_) prefetch(&arcs[offsets[queue_[q + kArcsAhead]]]);
      const std::uint32_t unit = queue_[q];
      for (std::uint32_t e = offsets[unit], stop = offsets[unit + 1]; e != stop; ++e) {
        const LeavingArc arc = arcs[e];
        follow(arc.head, arc.link);
      }
    }
  }

  // Whether a goal unit is on the levels closed so far.
  bool found() const { return foundId_ != kNoId; }

  // The chain from a start unit to the found unit: at each unit on level d,
  // the tail of the last link in link order from level d - 1 into it.
  void walkBack(const UnitIndex& index, std::vector<std::int32_t>* chain) const {
    chain->resize(levels_);
    std::uint32_t id = foundId_;
    std::int32_t unit = foundUnit_;
    for (std::uint32_t depth = levels_; depth > 1; --depth) {
      (*chain)[depth - 1] = unit;
      unit = tailOf(keys_[lastIn_[id]]);
      id = index.idOf(unit);
    }
    (*chain)[0] = unit;
  }

 private:
  // A goal met while its level is filled: the smallest unit number wins.
  void noteGoal(std::uint32_t id, std::int32_t unit) {
    if (foundId_ == kNoId || unit < foundUnit_) {
      foundId_ = id;
      foundUnit_ = unit;
    }
  }

  const LinkKeys& keys_;
  const ChunkedBits& goals_;
  ChunkedBits reached_;
  ChunkedBits fresh_;
  ChunkedArray<std::uint32_t> queue_;
  ChunkedArray<std::uint32_t> lastIn_;
  std::uint32_t queueEnd_ = 0;
  std::uint32_t levelBegin_ = 0;
  std::uint32_t levelEnd_ = 0;
  std::uint32_t levels_ = 0;
  std::uint32_t foundId_ = kNoId;
  std::int32_t foundUnit_ = 0;
};

// The index for the wave: an offset table while the units are packed;
// otherwise a hashed index, here of the start units only (the arcs' units go
// in while the arcs are grouped).
UnitIndex waveIndex(const ChunkedArray<std::int32_t>& starts, const FirstLevels& levels,
                    std::size_t startCount, std::size_t chunkBytes) {
  UnitBounds bounds = levels.bounds;
  forEachUnit(starts, [&](std::int32_t unit) { bounds.add(unit); });
  const std::uint64_t packedLimit =
      UnitIndex::kOffsetTableSpread * std::uint64_t{levels.arcCount} + startCount + 64;
  if (bounds.range() <= packedLimit) return UnitIndex::offsetTable(bounds.low, bounds.high);

  // About one unit for every two arcs, as in a graph with an average degree
  // of 4; the table grows if there are more.
  UnitIndex index = UnitIndex::hashed(
      std::min<std::uint64_t>(bounds.range(), levels.arcCount / 2 + startCount), chunkBytes);
  forEachUnit(starts, [&](std::int32_t unit) { index.insert(unit); });
  return index;
}

// Levels 1 and 2 from the first pass: true when they settle the answer.
bool answerFromFirstLevels(const LinkKeys& keys, const WayEnds& ends, std::size_t chunkBytes,
                           FirstLevels* levels, WaySearchResult* result) {
  UnitIndex starts = markerIndex(ends.starts, chunkBytes);
  UnitIndex goals = markerIndex(ends.goals, chunkBytes);
  // Level 1: the smallest start unit that is also a goal.
  bool found = false;
  std::int32_t foundUnit = 0;
  forEachUnit(ends.starts, [&](std::int32_t unit) {
    if (goals.find(unit) && (!found || unit < foundUnit)) {
      found = true;
      foundUnit = unit;
    }
  });
  if (found) {
    result->chain = {foundUnit};
    result->outcome = WayOutcome::kFound;
    return true;
  }
  auto filter = std::make_unique<StartFilter>();
  forEachUnit(ends.starts, [&](std::int32_t unit) { filter->add(unit); });
  *levels = firstLevels(keys, *filter, starts, goals, chunkBytes);
  if (levels->foundUnitLink != kNoId) {
    result->chain = {tailOf(keys[levels->foundUnitLink]), levels->foundUnit};
    result->outcome = WayOutcome::kFound;
    return true;
  }
  result->outcome = WayOutcome::kNoWay;
  return !levels->secondLevel;
}

}  // namespace

WaySearchResult findWayByGrouping(const LinkKeys& keys, const WayEnds& ends,
                                  std::size_t chunkBytes) {
  WaySearchResult result;
  FirstLevels levels;
  if (answerFromFirstLevels(keys, ends, chunkBytes, &levels, &result)) return result;

  // The wave, from level 1 again, over all arcs.
  UnitIndex index = waveIndex(ends.starts, levels, markerIndex(ends.starts, chunkBytes).size(),
                              chunkBytes);
  LeavingArcs leaving;
  groupLeavingArcs(keys, index, levels.arcCount, chunkBytes, &leaving);
  ChunkedBits goalIds(index.size(), chunkBytes);
  forEachUnit(ends.goals, [&](std::int32_t unit) {
    if (auto id = index.find(unit)) goalIds.insert(*id);
  });
  Wave wave(keys, index.size(), goalIds, chunkBytes);
  forEachUnit(ends.starts, [&](std::int32_t unit) { wave.addStart(index.idOf(unit), unit); });
  bool more = wave.closeLevel();
  while (!wave.found() && more) {
    wave.followLevel(leaving);
    more = wave.closeLevel();
  }
  if (!wave.found()) {
    result.outcome = WayOutcome::kNoWay;
    return result;
  }
  wave.walkBack(index, &result.chain);
  result.outcome = WayOutcome::kFound;
  return result;
}

}  // namespace korvo
