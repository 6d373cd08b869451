// The wave over the arcs grouped by tail, for searches that passes over the
// link keys would cost more than grouping. It goes in three parts:
//
// - The first two levels, by one pass over the link keys (firstLevels),
//   which also measures the arcs for the grouping.
// - The wave (Wave), a breadth-first search level by level over the arcs
//   grouped by tail (see LeavingArcs) between dense unit ids (see
//   WaveIndex), which keeps only which units it reached, level by level.
// - The walk back (WalkBack), once the arcs are dropped: a level per reached
//   unit, one pass over the link keys for the tail of each unit's last link
//   in link order from the level before, and the walk from the found unit
//   along those tails. The two phases never hold their data at the same
//   time.
//
// Levels are shortest distances whatever the order inside a level, the
// smallest goal is found by comparing unit numbers, and the pass over the
// keys goes in link order for the tie rule: the answer is the literal wave's.
#include "search/grouped_wave.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "search/arc_buckets.h"
#include "search/bucket_waves.h"
#include "search/leaving_arcs.h"
#include "search/unit_filter.h"
#include "search/unit_index.h"
#include "search/unit_set.h"
#include "search/wave_index.h"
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
std::size_t scanBlock(const LinkKey* key, std::size_t n, const UnitFilter& filter,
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
FirstLevels firstLevels(const LinkKeys& keys, const UnitFilter& filter, const UnitSet& starts,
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
        if (!starts.contains(tail) || starts.contains(head)) continue;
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
// the order reached, level after level: the current level is
// queue[levelBegin_, levelEnd_) and the level being filled follows it. The
// wave keeps no link per unit: the walk back's links are found afterwards
// (see WalkBack), so that while the arcs are held the wave adds only a bit
// per unit and the queue, which grows with the units reached.
class Wave {
 public:
  Wave(std::uint32_t unitCount, const ChunkedBits& goals, std::size_t chunkBytes)
      : goals_(goals),
        reached_(unitCount, chunkBytes),
        queue_(0, chunkBytes),
        levelFirst_(unitCount, chunkBytes) {}

  // Puts a start unit on level 1; call before the first closeLevel().
  void addStart(std::uint32_t id) { reach(id); }

  // Ends the level being filled, which becomes the current level. False
  // when it holds no unit: the wave has run out.
  bool closeLevel() {
    levelBegin_ = levelEnd_;
    levelEnd_ = static_cast<std::uint32_t>(queue_.size());
    if (levelBegin_ == levelEnd_) return false;
    levelFirst_.insert(levelBegin_);
    ++levels_;
    return true;
  }

  // Follows every arc leaving the current level.
  void followLevel(const LeavingArcs& leaving) {
    // Views, whose addressing stays in registers while reach() stores.
    const auto offsets = leaving.offsets.view();
    const auto arcs = leaving.arcs.view();
    const std::size_t arcCount = leaving.arcs.size();
    for (std::uint32_t q = levelBegin_; q != levelEnd_; ++q) {
      // The units' groups lie anywhere in memory: ask for them early.
      if (q + kOffsetsAhead < queue_.size()) prefetch(&offsets[queue_[q + kOffsetsAhead]]);
      if (q + kArcsAhead < queue_.size()) {
        // A unit with no arcs at the end starts its group past the last arc.
        const std::uint32_t at = offsets[queue_[q + kArcsAhead]];
        if (at < arcCount) prefetch(&arcs[at]);
      }
      const std::uint32_t unit = queue_[q];
      for (std::uint32_t e = offsets[unit], stop = offsets[unit + 1]; e != stop; ++e) {
        reach(arcs[e].head);
      }
    }
  }

  // Whether a goal unit is on the levels closed so far (then the last of
  // them is the found level, and every goal reached is on it).
  bool found() const { return found_; }

  const ChunkedBits& reached() const { return reached_; }
  void dropQueue() { queue_.reset(0, 1); }
  const ChunkedArray<std::uint32_t>& queue() const { return queue_; }
  // Whether queue[q] is the first unit of its level (a bit, not a place per
  // level: a chain has as many levels as units).
  bool firstOfLevel(std::uint32_t q) const { return levelFirst_.contains(q); }
  std::uint32_t levels() const { return levels_; }

 private:
  void reach(std::uint32_t id) {
    if (reached_.contains(id)) return;
    reached_.insert(id);
    queue_.push(id);
    found_ = found_ || goals_.contains(id);
  }

  const ChunkedBits& goals_;
  ChunkedBits reached_;
  ChunkedArray<std::uint32_t> queue_;
  ChunkedBits levelFirst_;  // by queue place
  std::uint32_t levelBegin_ = 0;
  std::uint32_t levelEnd_ = 0;
  std::uint32_t levels_ = 0;
  bool found_ = false;
};

// The walk back, once the wave has found level D (and the grouped arcs are
// gone). Every unit of a level up to D is reached, so the reached units get
// places 0, 1, ... in id order (rank among the reached bits, a count per 64
// ids) and per place a level. One pass over the link keys in link order then
// sets, for each arc u -> v with level(v) = level(u) + 1, fromPlace(v) to
// the place of u: the last such link wins, the walk back's choice. This is
// the wave's own choice, since the levels are the same whatever order made
// them.
class WalkBack {
 public:
  WalkBack(Wave& wave, std::size_t chunkBytes) : reached_(wave.reached()) {
    const std::size_t words = reached_.wordCount();
    const auto reachedCount = static_cast<std::uint32_t>(wave.queue().size());
    // Places by rank only when they save room: counting bits costs time.
    byId_ = std::size_t{reachedCount} * 2 > words * 64;
    std::uint32_t count = reachedCount;
    if (byId_) {
      count = static_cast<std::uint32_t>(std::min<std::size_t>(words * 64, kNoId));
    } else {
      before_.reset(words, chunkBytes);
      count = 0;
      for (std::size_t w = 0; w < words; ++w) {
        before_[w] = count;
        count += bitCount(reached_.word(w));
      }
    }
    levels_.reset(count, chunkBytes);
    const ChunkedArray<std::uint32_t>& queue = wave.queue();
    std::uint32_t level = 0;
    for (std::uint32_t q = 0; q < queue.size(); ++q) {
      level += wave.firstOfLevel(q) ? 1 : 0;
      levels_[place(queue[q])] = level;
    }
    foundLevel_ = wave.levels();
    wave.dropQueue();
    places_ = count;
  }

  // The room the walk back holds whichever way it goes, beside the index
  // and the reached bits.
  std::size_t heldBytes() const {
    return sizeof(std::uint32_t) * (std::size_t{places_} + before_.size());
  }

  // The walk back for a short chain: at each unit, the arcs into it from
  // buckets by head (see ArcBuckets), with no pass over the keys for every
  // unit's last link.
  void walkAlongBuckets(const LinkKeys& keys, const WaveIndex& index, std::int32_t found,
                        std::size_t chunkBytes, std::vector<std::int32_t>* chain) const {
    ArcBuckets arcs(keys, chunkBytes);
    arcs.prepare<ArcBuckets::ArcEnd::kHead>();
    chain->resize(foundLevel_);
    std::int32_t unit = found;
    for (std::uint32_t depth = foundLevel_; depth > 1; --depth) {
      (*chain)[depth - 1] = unit;
      std::int32_t last = 0;
      arcs.forEachInto(unit, [&](std::int32_t tail) {
        const std::uint32_t id = idOf(tail, index);
        // In link order: the last one from the level below wins.
        if (id != kNoId && reached_.contains(id) && levels_[place(id)] + 1 == depth) last = tail;
      });
      unit = last;
    }
    (*chain)[0] = unit;
  }

  // The pass over the keys that sets fromPlace. The levels of a link's
  // units lie anywhere in memory, so their places are found kLinksAhead
  // links before they are compared, and asked for then.
  void findLinks(const LinkKeys& keys, const WaveIndex& index, std::size_t chunkBytes) {
    fromPlace_.reset(places_, chunkBytes);
    fromPlace_.fill(kNoId);
    std::array<Places, kLinksAhead> ahead;
    for (std::size_t c = 0, chunks = keys.chunkCount(); c < chunks; ++c) {
      const auto chunk = keys.chunk(c);
      const std::size_t n = chunk.size();
      for (std::size_t i = 0; i < n + kLinksAhead; ++i) {
        if (i >= kLinksAhead) {
          const Places link = ahead[i % kLinksAhead];
          if (link.head != kNoId && levels_[link.tail] + 1 == levels_[link.head]) {
            fromPlace_[link.head] = link.tail;
          }
        }
        if (i + kLinksAhead < n) {
          index.prefetch(chunk[i + kLinksAhead].unitNumber);
          index.prefetch(chunk[i + kLinksAhead].secondUnitNumber);
        }
        if (i < n) {
          const Places link = placesOf(chunk[i], index);
          if (link.head != kNoId) {
            prefetch(&levels_[link.tail]);
            prefetch(&levels_[link.head]);
          }
          ahead[i % kLinksAhead] = link;
        }
      }
    }
  }

  // The chain from a start unit to `found` (a goal on level D): at each unit
  // on level d, the tail of the last link in link order from level d - 1
  // into it. The walk goes from place to place, and the chain's numbers are
  // read off the index afterwards in one go (in order of id), since finding
  // each unit's place by its number would wait for memory at every step of
  // a long chain. The links from the level before are dropped before the
  // chain is made: on a chain as long as the graph, each takes 4 bytes a
  // link.
  void walk(const WaveIndex& index, std::int32_t found, std::size_t chunkBytes,
            std::vector<std::int32_t>* chain) {
    ChunkedBits onChain(places_, chunkBytes);
    std::uint32_t at = place(index.idOf(found));
    for (std::uint32_t depth = foundLevel_; depth > 1; --depth) {
      onChain.insert(at);
      at = fromPlace_[at];
    }
    onChain.insert(at);
    fromPlace_.reset(0, 1);
    chain->resize(foundLevel_);
    // A chain unit's level is its depth on the chain.
    auto name = [&](std::uint32_t id, std::int32_t unit) {
      if (!reached_.contains(id)) return;
      const std::uint32_t placed = place(id);
      if (onChain.contains(placed)) (*chain)[levels_[placed] - 1] = unit;
    };
    for (std::size_t w = 0, words = (std::size_t{index.denseSize()} + 63) / 64; w < words; ++w) {
      for (std::uint64_t bits = reached_.word(w); bits != 0; bits &= bits - 1) {
        const auto id = static_cast<std::uint32_t>(64 * w + std::countr_zero(bits));
        if (id < index.denseSize()) name(id, static_cast<std::int32_t>(id + index.bias()));
      }
    }
    index.forEachHashed([&](std::int32_t unit, std::uint32_t id) { name(id, unit); },
                        [&](std::uint32_t id) KORVO_PREFETCH_INLINE {
                          if (reached_.contains(id)) prefetch(&levels_[place(id)]);
                        });
  }

 private:
  static constexpr std::size_t kLinksAhead = 16;

  struct Places {
    std::uint32_t tail = kNoId;
    std::uint32_t head = kNoId;
  };

  // The places of a link's tail and head when it is an arc between reached
  // units; kNoId otherwise.
  Places placesOf(const LinkKey& key, const WaveIndex& index) const {
    std::int32_t tail = 0;
    std::int32_t head = 0;
    if (!arcOf(key, &tail, &head)) return {};
    const std::uint32_t headId = idOf(head, index);
    if (headId == kNoId || !reached_.contains(headId)) return {};
    const std::uint32_t tailId = idOf(tail, index);
    if (tailId == kNoId || !reached_.contains(tailId)) return {};
    return {place(tailId), place(headId)};
  }

  // index.find() with the offsets worked out here (the pass asks twice a
  // link).
  static std::uint32_t idOf(std::int32_t unit, const WaveIndex& index) {
    if (index.inDenseRange(unit)) return static_cast<std::uint32_t>(unit) - index.bias();
    if (index.isOffsetTable()) return kNoId;
    return index.find(unit).value_or(kNoId);
  }

  std::uint32_t place(std::uint32_t id) const {
    if (byId_) return id;
    const std::uint64_t below = (std::uint64_t{1} << (id & 63)) - 1;
    return before_[id >> 6] + bitCount(reached_.word(id >> 6) & below);
  }

  const ChunkedBits& reached_;
  ChunkedArray<std::uint32_t> before_;  // reached ids below 64w
  ChunkedArray<std::uint32_t> levels_;  // per place
  // Per place, the place of the tail of the last link in link order into
  // it from the level before; kNoId on level 1.
  ChunkedArray<std::uint32_t> fromPlace_;
  std::uint32_t foundLevel_ = 0;
  std::uint32_t places_ = 0;
  bool byId_ = false;  // places are ids: most units are reached
};

// A range of unit numbers that holds most of the links' units, for an offset
// table beside a hashed index: found by counting the arcs' units in at most
// 2^16 buckets of numbers and taking the run of buckets, no wider than
// `widthLimit` numbers, that holds the most. Empty (endpoints 0) when no run
// holds at least one unit for every two numbers: then hashing all is better.
struct DenseRange {
  std::int32_t low = 0;
  std::int32_t high = 0;
  std::uint64_t endpoints = 0;  // arc ends inside
  std::uint64_t others = 0;     // arc ends outside
  std::uint64_t distinct = 0;   // about how many units the arcs have
};

// An estimate of the distinct units among those added (within a few per
// cent), in 4 KiB, so that a hashed index can be sized once: growing it
// would hold the old table beside one twice as large.
class DistinctCount {
 public:
  void add(std::int32_t unit) {
    const std::uint64_t hash = mix(static_cast<std::uint32_t>(unit));
    const std::size_t bucket = static_cast<std::size_t>(hash >> (64 - kBucketBits));
    const auto rank =
        static_cast<std::uint8_t>(std::countl_zero((hash << kBucketBits) | kRankStop) + 1);
    ranks_[bucket] = std::max(ranks_[bucket], rank);
  }

  std::uint64_t estimate() const {
    constexpr double m = kBuckets;
    double sum = 0;
    std::size_t empty = 0;
    for (std::uint8_t rank : ranks_) {
      sum += std::ldexp(1.0, -rank);
      empty += rank == 0 ? 1 : 0;
    }
    double e = 0.7213 / (1 + 1.079 / m) * m * m / sum;
    // Few units: counting the empty buckets is the better estimate.
    if (e <= 2.5 * m && empty != 0) e = m * std::log(m / static_cast<double>(empty));
    return static_cast<std::uint64_t>(e);
  }

 private:
  static std::uint64_t mix(std::uint64_t x) {
    x *= 0x9E3779B97F4A7C15ull;
    x ^= x >> 32;
    x *= 0xD6E8FEB86659FD93ull;
    x ^= x >> 32;
    return x;
  }

  static constexpr unsigned kBucketBits = 12;
  static constexpr std::size_t kBuckets = std::size_t{1} << kBucketBits;
  static constexpr std::uint64_t kRankStop = std::uint64_t{1} << (kBucketBits - 1);
  std::array<std::uint8_t, kBuckets> ranks_{};
};

DenseRange denseBulk(const LinkKeys& keys, const UnitBounds& bounds, std::uint64_t widthLimit) {
  DenseRange dense;
  if (bounds.low > bounds.high) return dense;
  const std::uint64_t range = bounds.range();
  const int bits = std::bit_width(range - 1);
  const int shift = bits > 16 ? bits - 16 : 0;
  const std::uint64_t most = std::max<std::uint64_t>(widthLimit >> shift, 1);
  const std::size_t buckets = static_cast<std::size_t>(((range - 1) >> shift) + 1);
  std::vector<std::uint64_t> counts(buckets, 0);
  const auto low = static_cast<std::uint32_t>(bounds.low);
  std::uint64_t total = 0;
  auto distinct = std::make_unique<DistinctCount>();
  for (std::size_t c = 0, chunks = keys.chunkCount(); c < chunks; ++c) {
    for (const LinkKey& key : keys.chunk(c)) {
      std::int32_t tail = 0;
      std::int32_t head = 0;
      if (!arcOf(key, &tail, &head)) continue;
      ++counts[(static_cast<std::uint32_t>(tail) - low) >> shift];
      ++counts[(static_cast<std::uint32_t>(head) - low) >> shift];
      distinct->add(tail);
      distinct->add(head);
      total += 2;
    }
  }
  dense.distinct = distinct->estimate();
  const std::size_t width = static_cast<std::size_t>(std::min<std::uint64_t>(most, buckets));
  std::uint64_t sum = 0;
  for (std::size_t b = 0; b < width; ++b) sum += counts[b];
  std::uint64_t best = sum;
  std::size_t bestFirst = 0;
  for (std::size_t b = width; b < buckets; ++b) {
    sum += counts[b];
    sum -= counts[b - width];
    if (sum > best) {
      best = sum;
      bestFirst = b - width + 1;
    }
  }
  const std::uint64_t first = std::uint64_t{bestFirst} << shift;
  const std::uint64_t last =
      std::min<std::uint64_t>(range, first + (std::uint64_t{width} << shift)) - 1;
  if ((widthLimit >> shift) == 0 || 2 * best < last - first + 1) {
    dense.endpoints = 0;
    return dense;
  }
  dense.low =
      static_cast<std::int32_t>(std::int64_t{bounds.low} + static_cast<std::int64_t>(first));
  dense.high =
      static_cast<std::int32_t>(std::int64_t{bounds.low} + static_cast<std::int64_t>(last));
  dense.endpoints = best;
  dense.others = total - best;
  return dense;
}

// How the wave's index is made: an offset table while the units are packed;
// otherwise an offset table over the range that holds most units (when one
// does) with the others hashed, or all hashed (in order; see WaveIndex).
struct IndexPlan {
  enum class Kind { kOffsetTable, kDenseRange, kHashed } kind = Kind::kHashed;
  std::int32_t low = 0;
  std::int32_t high = 0;
  std::uint64_t expected = 0;  // hashed units
  WaveIndex::Hashing hashing = WaveIndex::Hashing::kNone;
};

IndexPlan planIndex(const LinkKeys& keys, const ChunkedArray<std::int32_t>& starts,
                    const FirstLevels& levels, std::size_t startCount) {
  UnitBounds bounds = levels.bounds;
  forEachUnit(starts, [&](std::int32_t unit) { bounds.add(unit); });
  const std::uint64_t packedLimit =
      WaveIndex::kOffsetTableSpread * std::uint64_t{levels.arcCount} + startCount + 64;
  if (bounds.range() <= packedLimit) {
    return {IndexPlan::Kind::kOffsetTable, bounds.low, bounds.high, 0, WaveIndex::Hashing::kNone};
  }
  const DenseRange dense =
      levels.arcCount == 0 ? DenseRange{} : denseBulk(keys, levels.bounds, packedLimit);
  if (dense.endpoints != 0) {
    // No more units outside than arc ends there, nor than units in all.
    const std::uint64_t others =
        std::min(dense.others, dense.distinct + dense.distinct / 16) + startCount + 64;
    return {IndexPlan::Kind::kDenseRange, dense.low, dense.high, others,
            WaveIndex::Hashing::kOrdered};
  }
  // The estimate and a margin of several of its errors; the table grows if
  // there are more.
  const std::uint64_t expected = std::min<std::uint64_t>(
      bounds.range(), dense.distinct + dense.distinct / 16 + startCount + 64);
  return {IndexPlan::Kind::kHashed, 0, 0, expected, WaveIndex::Hashing::kOrdered};
}

// The empty index of `plan` (the arcs' units and the start units go in
// while the arcs are grouped, or by indexGroupedUnits).
WaveIndex makeIndex(const IndexPlan& plan, std::size_t chunkBytes) {
  switch (plan.kind) {
    case IndexPlan::Kind::kOffsetTable:
      return WaveIndex::offsetTable(plan.low, plan.high);
    case IndexPlan::Kind::kDenseRange:
      return WaveIndex::withDenseRange(plan.hashing, plan.low, plan.high, plan.expected,
                                       chunkBytes);
    case IndexPlan::Kind::kHashed:
      break;
  }
  return WaveIndex::hashed(plan.hashing, plan.expected, chunkBytes);
}

// The index of `plan` and the arcs grouped over it. Hashed in order the
// numbers take 12 bytes a unit, and as many units as links on a long chain
// (26 bytes a link in all with the groups and the wave): where the host
// has not that much room left, they are ranked instead (5.3 bytes a unit;
// the wave along a long chain then waits for memory at each step). Throws
// std::bad_alloc.
WaveIndex groupArcs(const LinkKeys& keys, const ChunkedArray<std::int32_t>& starts, IndexPlan plan,
                    std::size_t arcCount, std::size_t chunkBytes, LeavingArcs* leaving) {
  auto group = [&] {
    WaveIndex index = makeIndex(plan, chunkBytes);
    groupLeavingArcs(keys, starts, index, arcCount, chunkBytes, leaving);
    return index;
  };
  try {
    return group();
  } catch (const std::bad_alloc&) {
    if (plan.hashing != WaveIndex::Hashing::kOrdered) throw;
  }
  *leaving = LeavingArcs();
  plan.hashing = WaveIndex::Hashing::kRanked;
  return group();
}

// The walk back along buckets costs about as much a step as a pass over the
// keys costs for this many links.
constexpr std::uint64_t kLinksPerWalkStep = 64;

// The working data that the wave may hold per link. A hashed index that
// would take the wave past it is dropped while the wave runs, when that
// keeps the wave within it, and made again for the walk back (one more
// pass, with a probe per arc end). Where the index, the groups and the
// arcs alone are past it, dropping would not keep the peak down: the walk
// back holds the index again, with a level and a place per reached unit.
constexpr std::size_t kWaveBytesPerLink = 14;

bool dropIndexForWave(const WaveIndex& index, std::uint32_t unitCount, std::size_t arcCount,
                      std::size_t links) {
  const std::uint64_t limit = std::uint64_t{kWaveBytesPerLink} * links;
  const std::uint64_t held =
      index.hashedBytes() + 4 * (std::uint64_t{unitCount} + 1) + 4 * std::uint64_t{arcCount};
  // The queue and the wave's two bits per unit, at most.
  const std::uint64_t wave = 4 * std::uint64_t{unitCount} + unitCount / 4;
  return index.hashedBytes() != 0 && held <= limit && held + wave > limit;
}

// Levels 1 and 2 from the first pass: true when they settle the answer
// (no start unit is a goal: the caller answered that).
bool answerFromFirstLevels(const LinkKeys& keys, const WayEnds& ends, std::size_t chunkBytes,
                           FirstLevels* levels, WaySearchResult* result) {
  // The goals get ids, for the last link into each; the starts are tested
  // as a set.
  UnitIndex goals = markerIndex(ends.goals, chunkBytes);
  UnitFilter filter;
  filter.reset(ends.startSet.size(), keys.size());
  forEachUnit(ends.starts, [&](std::int32_t unit) { filter.add(unit); });
  *levels = firstLevels(keys, filter, ends.startSet, goals, chunkBytes);
  if (levels->foundUnitLink != kNoId) {
    result->chain = {tailOf(keys[levels->foundUnitLink]), levels->foundUnit};
    result->outcome = WayOutcome::kFound;
    return true;
  }
  result->outcome = WayOutcome::kNoWay;
  return !levels->secondLevel;
}

}  // namespace

WaySearchResult findWayByGrouping(const LinkKeys& keys, const WayEnds& ends, Grouping grouping,
                                  const StepHint& hint, std::size_t ballLimit, bool ranked,
                                  std::size_t chunkBytes) {
  if (grouping == Grouping::kBuckets) {
    if (auto answer = findWayInBuckets(keys, ends, hint, ballLimit, chunkBytes)) return *answer;
  }
  WaySearchResult result;
  FirstLevels levels;
  if (answerFromFirstLevels(keys, ends, chunkBytes, &levels, &result)) return result;

  // The wave, from level 1 again, over all arcs.
  IndexPlan plan = planIndex(keys, ends.starts, levels, ends.startSet.size());
  if (ranked && plan.hashing == WaveIndex::Hashing::kOrdered) {
    plan.hashing = WaveIndex::Hashing::kRanked;
  }
  auto leaving = std::make_unique<LeavingArcs>();
  WaveIndex index = groupArcs(keys, ends.starts, plan, levels.arcCount, chunkBytes, leaving.get());
  const std::uint32_t unitCount = index.size();
  ChunkedBits goalIds(unitCount, chunkBytes);
  forEachUnit(ends.goals, [&](std::int32_t unit) {
    if (auto id = index.find(unit)) goalIds.insert(*id);
  });
  Wave wave(unitCount, goalIds, chunkBytes);
  forEachUnit(ends.starts, [&](std::int32_t unit) { wave.addStart(index.idOf(unit)); });
  const bool dropIndex = dropIndexForWave(index, unitCount, levels.arcCount, keys.size());
  const WaveIndex::Shape shape = index.shape();
  if (dropIndex) index = WaveIndex();
  bool more = wave.closeLevel();
  while (!wave.found() && more) {
    wave.followLevel(*leaving);
    more = wave.closeLevel();
  }
  leaving.reset();  // its room is the walk back's
  if (!wave.found()) {
    result.outcome = WayOutcome::kNoWay;
    return result;
  }
  if (dropIndex) {
    index = WaveIndex::like(shape);
    indexGroupedUnits(keys, ends.starts, &index);
  }
  // The found unit: the smallest goal reached (all of them are on level D).
  bool any = false;
  std::int32_t found = 0;
  forEachUnit(ends.goals, [&](std::int32_t unit) {
    const std::optional<std::uint32_t> id = index.find(unit);
    if (id && wave.reached().contains(*id) && (!any || unit < found)) {
      any = true;
      found = unit;
    }
  });
  WalkBack walkBack(wave, chunkBytes);
  // A short chain is walked along buckets by head (a bucket read a step),
  // a long one by a pass over the keys for every unit's link (with units
  // hashed, a probe for each of its ends). Buckets cost 4.5 bytes a link:
  // walked along while the index hashes few units, or while the buckets fit
  // beside a hashed index within the wave's room.
  const bool fewHashed =
      std::size_t{index.size() - index.denseSize()} * kLinksPerWalkStep <= keys.size();
  const bool bucketsFit = index.hashedBytes() + walkBack.heldBytes() +
                              ArcBuckets::sideBytes(keys.size(), levels.arcCount) <=
                          std::uint64_t{kWaveBytesPerLink} * keys.size();
  const bool shortWalk =
      std::uint64_t{wave.levels()} * kLinksPerWalkStep <= keys.size() && (fewHashed || bucketsFit);
  if (shortWalk) {
    walkBack.walkAlongBuckets(keys, index, found, chunkBytes, &result.chain);
  } else {
    walkBack.findLinks(keys, index, chunkBytes);
    walkBack.walk(index, found, chunkBytes, &result.chain);
  }
  result.outcome = WayOutcome::kFound;
  return result;
}

}  // namespace korvo
