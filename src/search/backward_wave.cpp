// The backward wave: arcs grouped by a hash of their heads, then the wave,
// the chain units and the walk back in a hashed ball.
//
// Why the walk back is the literal wave's: a unit on wave level l has
// b = l - 1, and with the start units as the forward ball a chain unit is a
// unit of the ball with f = D - b. The start units on the last level are
// the chain units with f = 1; going down the levels, a unit y is a chain
// unit iff an arc x -> y comes from a chain unit x one level up. The units
// marked while y's level is marked are exactly the chain units of the
// levels above, and any of them that is the tail of an arc into y is one
// level up (b(x) <= b(y) + 1). The arcs into y are visited in link order,
// so the last marked tail among them is the tail of the last link into y
// from level f(y) - 1: the walk back's choice at y.
#include "search/backward_wave.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <new>
#include <vector>

#include "search/unit_index.h"
#include "search/way_search_storage.h"

namespace korvo {
namespace {

// About this many arcs share a bucket: a unit's arcs in are found by
// reading its bucket, and the bucket table costs a byte a link.
constexpr std::size_t kArcsPerBucket = 4;

// The arcs of the graph grouped by a hash of their heads, each bucket in
// link order, each arc as its link's place: the wave reads the keys of a
// few buckets again, and the working data is 4 bytes an arc, not 8 (fresh
// memory costs a page fault per 4 KiB the first time it is touched, which
// on a large graph weighs more than the wave).
class ArcsByHead {
 public:
  ArcsByHead(const LinkKeys& keys, std::size_t chunkBytes) : keys_(keys) {
    const std::size_t want = std::max<std::size_t>(keys.size() / kArcsPerBucket, 16);
    const int bits = static_cast<int>(std::min<std::size_t>(std::bit_width(want - 1), 31));
    shift_ = static_cast<unsigned>(32 - bits);
    const std::size_t buckets = std::size_t{1} << bits;
    ends_.reset(buckets + 1, chunkBytes);
    ends_.zero();
    const unsigned shift = shift_;
    const auto ends = ends_.view();
    std::size_t arcCount = 0;
    forEachArc(keys, [&](std::int32_t head) {
      ++ends[bucketOf(head, shift)];
      ++arcCount;
    });
    std::uint32_t sum = 0;
    for (std::size_t b = 0; b <= buckets; ++b) {
      sum += ends[b];
      ends[b] = sum;
    }
    // Backwards, so that each bucket fills from its end in link order and
    // its end moves to its start.
    arcs_.reset(arcCount, chunkBytes);
    const auto arcs = arcs_.view();
    for (std::size_t c = keys.chunkCount(); c-- > 0;) {
      const auto chunk = keys.chunk(c);
      const auto first = static_cast<std::uint32_t>(keys.chunkStart(c));
      for (std::size_t i = chunk.size(); i-- > 0;) {
        std::int32_t tail = 0;
        std::int32_t head = 0;
        if (arcOf(chunk[i], &tail, &head)) {
          arcs[--ends[bucketOf(head, shift)]] = first + static_cast<std::uint32_t>(i);
        }
      }
    }
  }

  // Calls `visit(tail)` for each arc into `head`, in link order.
  template <typename Visit>
  void forEachInto(std::int32_t head, Visit visit) const {
    const std::size_t b = bucket(head);
    for (std::uint32_t e = ends_[b], stop = ends_[b + 1]; e != stop; ++e) {
      std::int32_t tail = 0;
      std::int32_t into = 0;
      arcOf(keys_[arcs_[e]], &tail, &into);
      if (into == head) visit(tail);
    }
  }

 private:
  // Calls `visit(head)` for each arc, in link order.
  template <typename Visit>
  static void forEachArc(const LinkKeys& keys, Visit visit) {
    for (std::size_t c = 0, chunks = keys.chunkCount(); c < chunks; ++c) {
      for (const LinkKey& key : keys.chunk(c)) {
        std::int32_t tail = 0;
        std::int32_t head = 0;
        if (arcOf(key, &tail, &head)) visit(head);
      }
    }
  }

  static std::size_t bucketOf(std::int32_t unit, unsigned shift) {
    return (static_cast<std::uint32_t>(unit) * 0x9E3779B1u) >> shift;
  }
  std::size_t bucket(std::int32_t unit) const { return bucketOf(unit, shift_); }

  const LinkKeys& keys_;
  unsigned shift_ = 28;
  // After the build, bucket b's arcs are arcs_[ends_[b] .. ends_[b + 1]).
  ChunkedArray<std::uint32_t> ends_;
  ChunkedArray<std::uint32_t> arcs_;  // link places
};

// The wave's ball: its units by place (the order reached, level after
// level), their places by number, and where each level starts.
class Ball {
 public:
  explicit Ball(std::size_t chunkBytes)
      : places_(UnitIndex::hashed(64, chunkBytes)), units_(0, chunkBytes) {}

  // Adds `unit` to the level being made unless it is in the ball; true if
  // it was added.
  bool add(std::int32_t unit) {
    const std::uint32_t before = places_.size();
    if (places_.insert(unit) != before) return false;
    units_.push(unit);
    return true;
  }
  std::optional<std::uint32_t> placeOf(std::int32_t unit) const { return places_.find(unit); }
  std::int32_t unit(std::uint32_t place) const { return units_[place]; }
  std::uint32_t size() const { return places_.size(); }

  // Ends the level being made (which starts where the last one ended).
  void closeLevel() { levelStart_.push_back(size()); }
  // Level l (from 0) is places levelStart(l) .. levelStart(l + 1).
  std::uint32_t levelStart(std::size_t l) const { return levelStart_[l]; }
  std::size_t levels() const { return levelStart_.size() - 1; }

 private:
  UnitIndex places_;
  ChunkedArray<std::int32_t> units_;
  std::vector<std::uint32_t> levelStart_{0};
};

// The distinct units of `units` as a hashed index.
UnitIndex indexOf(const ChunkedArray<std::int32_t>& units, std::size_t chunkBytes) {
  UnitIndex index = UnitIndex::hashed(units.size(), chunkBytes);
  for (std::size_t i = 0; i < units.size(); ++i) index.insert(units[i]);
  return index;
}

// The chain marks and the walk back's choices (by place) of a ball whose
// last level holds a start unit.
class ChainMarks {
 public:
  ChainMarks(const Ball& ball, const UnitIndex& starts, const ArcsByHead& arcs,
             std::size_t chunkBytes)
      : ball_(ball), chain_(ball.size(), chunkBytes), choice_(ball.size(), chunkBytes) {
    const std::size_t last = ball.levels() - 1;
    for (std::uint32_t q = ball.levelStart(last); q != ball.size(); ++q) {
      if (starts.find(ball.unit(q))) chain_.insert(q);
    }
    for (std::size_t l = last; l-- > 0;) markLevel(l, arcs);
  }

  // The answer: from the smallest goal on the chain (level 0) back to a
  // start unit.
  std::vector<std::int32_t> walk() const {
    std::uint32_t found = kNoId;
    for (std::uint32_t q = 0; q != ball_.levelStart(1); ++q) {
      if (chain_.contains(q) && (found == kNoId || ball_.unit(q) < ball_.unit(found))) found = q;
    }
    std::vector<std::int32_t> chain(ball_.levels());
    std::uint32_t q = found;
    for (std::size_t d = chain.size(); d-- > 0;) {
      chain[d] = ball_.unit(q);
      if (d != 0) q = choice_[q];
    }
    return chain;
  }

 private:
  // Marks the chain units of level l; those of the levels above are marked,
  // and only they.
  void markLevel(std::size_t l, const ArcsByHead& arcs) {
    const std::uint32_t above = ball_.levelStart(l + 1);
    for (std::uint32_t q = ball_.levelStart(l); q != above; ++q) {
      bool onChain = false;
      arcs.forEachInto(ball_.unit(q), [&](std::int32_t tail) {
        const std::optional<std::uint32_t> from = ball_.placeOf(tail);
        if (!from || *from < above || !chain_.contains(*from)) return;
        onChain = true;
        choice_[q] = *from;  // in link order: the last one wins
      });
      if (onChain) chain_.insert(q);
    }
  }

  const Ball& ball_;
  ChunkedBits chain_;
  ChunkedArray<std::uint32_t> choice_;  // the place of the chosen tail; set on chain units
};

}  // namespace

std::optional<WaySearchResult> findWayBackward(const LinkKeys& keys, const WayEnds& ends,
                                               std::size_t ballLimit, std::size_t chunkBytes) {
  if (keys.size() >= kNoId) return std::nullopt;
  const UnitIndex starts = indexOf(ends.starts, chunkBytes);
  Ball ball(chunkBytes);
  bool found = false;
  for (std::size_t i = 0; i < ends.goals.size(); ++i) {
    if (ball.add(ends.goals[i])) found = found || starts.find(ends.goals[i]).has_value();
  }
  ball.closeLevel();
  const ArcsByHead arcs(keys, chunkBytes);
  WaySearchResult result;
  while (!found) {
    const std::size_t l = ball.levels() - 1;
    if (ball.levelStart(l) == ball.size()) return result;  // an empty level: NOWAY
    bool full = false;
    for (std::uint32_t q = ball.levelStart(l), end = ball.size(); q != end && !full; ++q) {
      arcs.forEachInto(ball.unit(q), [&](std::int32_t tail) {
        if (!ball.add(tail)) return;
        found = found || starts.find(tail).has_value();
        full = full || ball.size() > ballLimit;
      });
    }
    if (full) return std::nullopt;
    ball.closeLevel();
  }
  const ChainMarks marks(ball, starts, arcs, chunkBytes);
  result.chain = marks.walk();
  result.outcome = WayOutcome::kFound;
  return result;
}

}  // namespace korvo
