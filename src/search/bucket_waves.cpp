// The two waves over bucketed arcs: the buckets, the balls by unit number,
// the steps, and the answer read off the balls.
#include "search/bucket_waves.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "search/unit_index.h"
#include "search/way_search_storage.h"

namespace korvo {
namespace {

// About this many arcs share a bucket: a unit's arcs are found by reading
// its bucket, and each bucket table costs half a byte a link (with four a
// bucket, both sides and a ball at its limit would pass 14 bytes a link).
constexpr std::size_t kArcsPerBucket = 8;

// The arcs of the graph bucketed by a hash of their tails or of their
// heads, each side made when a wave first needs it, each bucket in link
// order, each arc as its link's place: the waves read the keys of a few
// buckets again, and the working data is 4 bytes an arc a side, not 8
// (fresh memory costs a page fault per 4 KiB the first time it is touched,
// which on a large graph weighs more than the waves).
class ArcBuckets {
 public:
  ArcBuckets(const LinkKeys& keys, std::size_t chunkBytes)
      : keys_(keys), chunkBytes_(chunkBytes) {
    const std::size_t want = std::max<std::size_t>(keys.size() / kArcsPerBucket, 16);
    const auto bits = static_cast<unsigned>(std::min<std::size_t>(std::bit_width(want - 1), 31));
    shift_ = 32 - bits;
  }

  enum class ArcEnd { kTail, kHead };

  template <ArcEnd kEnd>
  bool built() const {
    return sideOf<kEnd>().built;
  }

  // Makes the side of `kEnd` if it is not made yet.
  template <ArcEnd kEnd>
  void prepare() {
    Side& side = sideOf<kEnd>();
    if (!side.built) build<kEnd>(&side);
  }

  // The three reads of a bucket scan, each asked for ahead of its use: a
  // frontier's units have their buckets anywhere, and each arc's key lies
  // anywhere in the link keys. Call in this order, some units apart, after
  // prepare().
  template <ArcEnd kEnd>
  void prefetchEnds(std::int32_t unit) const {
    prefetch(&sideOf<kEnd>().ends[bucketOf(unit, shift_)]);
  }
  template <ArcEnd kEnd>
  void prefetchLinks(std::int32_t unit) const {
    const Side& side = sideOf<kEnd>();
    const std::uint32_t e = side.ends[bucketOf(unit, shift_)];
    if (e < side.links.size()) prefetch(&side.links[e]);
  }
  template <ArcEnd kEnd>
  void prefetchKeys(std::int32_t unit) const {
    const Side& side = sideOf<kEnd>();
    const std::size_t b = bucketOf(unit, shift_);
    for (std::uint32_t e = side.ends[b], stop = side.ends[b + 1]; e != stop; ++e) {
      prefetch(&keys_[side.links[e]]);
    }
  }

  // Calls `visit(head)` for each arc leaving `tail`, in link order.
  template <typename Visit>
  void forEachFrom(std::int32_t tail, Visit visit) {
    if (!byTail_.built) build<ArcEnd::kTail>(&byTail_);
    forEachIn(byTail_, tail, [&](std::int32_t from, std::int32_t to) {
      if (from == tail) visit(to);
    });
  }

  // Calls `visit(tail)` for each arc entering `head`, in link order.
  template <typename Visit>
  void forEachInto(std::int32_t head, Visit visit) {
    if (!byHead_.built) build<ArcEnd::kHead>(&byHead_);
    forEachIn(byHead_, head, [&](std::int32_t from, std::int32_t to) {
      if (to == head) visit(from);
    });
  }

 private:
  // After the build, bucket b's arcs are links[ends[b] .. ends[b + 1]).
  struct Side {
    bool built = false;
    ChunkedArray<std::uint32_t> ends;
    ChunkedArray<std::uint32_t> links;
  };

  static std::size_t bucketOf(std::int32_t unit, unsigned shift) {
    return (static_cast<std::uint32_t>(unit) * 0x9E3779B1u) >> shift;
  }

  template <ArcEnd kEnd>
  Side& sideOf() {
    return kEnd == ArcEnd::kTail ? byTail_ : byHead_;
  }
  template <ArcEnd kEnd>
  const Side& sideOf() const {
    return kEnd == ArcEnd::kTail ? byTail_ : byHead_;
  }

  template <ArcEnd kEnd>
  static std::int32_t endOf(std::int32_t tail, std::int32_t head) {
    return kEnd == ArcEnd::kTail ? tail : head;
  }

  // Counts the arcs of each bucket, sums the counts into bucket ends, and
  // places the arcs backwards, so that each bucket fills from its end in
  // link order and its end moves to its start.
  template <ArcEnd kEnd>
  void build(Side* side) {
    const std::size_t buckets = std::size_t{1} << (32 - shift_);
    side->ends.reset(buckets + 1, chunkBytes_);
    side->ends.zero();
    const unsigned shift = shift_;
    const auto ends = side->ends.view();
    std::size_t arcCount = 0;
    for (std::size_t c = 0, chunks = keys_.chunkCount(); c < chunks; ++c) {
      for (const LinkKey& key : keys_.chunk(c)) {
        std::int32_t tail = 0;
        std::int32_t head = 0;
        if (!arcOf(key, &tail, &head)) continue;
        ++ends[bucketOf(endOf<kEnd>(tail, head), shift)];
        ++arcCount;
      }
    }
    std::uint32_t sum = 0;
    for (std::size_t b = 0; b <= buckets; ++b) {
      sum += ends[b];
      ends[b] = sum;
    }
    side->links.reset(arcCount, chunkBytes_);
    const auto links = side->links.view();
    for (std::size_t c = keys_.chunkCount(); c-- > 0;) {
      const auto chunk = keys_.chunk(c);
      const auto first = static_cast<std::uint32_t>(keys_.chunkStart(c));
      for (std::size_t i = chunk.size(); i-- > 0;) {
        std::int32_t tail = 0;
        std::int32_t head = 0;
        if (!arcOf(chunk[i], &tail, &head)) continue;
        links[--ends[bucketOf(endOf<kEnd>(tail, head), shift)]] =
            first + static_cast<std::uint32_t>(i);
      }
    }
    side->built = true;
  }

  // Calls `visit(tail, head)` for each arc in the bucket of `unit` on `side`.
  template <typename Visit>
  void forEachIn(const Side& side, std::int32_t unit, Visit visit) const {
    const std::size_t b = bucketOf(unit, shift_);
    for (std::uint32_t e = side.ends[b], stop = side.ends[b + 1]; e != stop; ++e) {
      std::int32_t tail = 0;
      std::int32_t head = 0;
      arcOf(keys_[side.links[e]], &tail, &head);
      visit(tail, head);
    }
  }

  const LinkKeys& keys_;
  std::size_t chunkBytes_;
  unsigned shift_ = 28;
  Side byTail_;
  Side byHead_;
};

// The levels of a unit in the balls: its forward level f (0: none) and its
// backward level b plus one (0: none).
struct Levels {
  std::uint32_t forward;
  std::uint32_t backward;
};

// Both balls by unit number: ids in order of entry, per id the number and
// the levels.
class Balls {
 public:
  explicit Balls(std::size_t chunkBytes)
      : ids_(UnitIndex::hashed(64, chunkBytes)), numbers_(0, chunkBytes), levels_(0, chunkBytes) {}

  std::uint32_t enter(std::int32_t unit) {
    const std::uint32_t before = ids_.size();
    const std::uint32_t id = ids_.insert(unit);
    if (id == before) {
      numbers_.push(unit);
      levels_.push({0, 0});
    }
    return id;
  }
  std::optional<std::uint32_t> find(std::int32_t unit) const { return ids_.find(unit); }
  std::uint32_t size() const { return ids_.size(); }
  std::int32_t number(std::uint32_t id) const { return numbers_[id]; }
  Levels& levels(std::uint32_t id) { return levels_[id]; }
  const Levels& levels(std::uint32_t id) const { return levels_[id]; }

 private:
  UnitIndex ids_;
  ChunkedArray<std::int32_t> numbers_;
  ChunkedArray<Levels> levels_;
};

class TwoWaves {
 public:
  TwoWaves(const LinkKeys& keys, const WayEnds& ends, std::size_t ballLimit,
           std::size_t chunkBytes)
      : arcs_(keys, chunkBytes),
        balls_(chunkBytes),
        front_(0, chunkBytes),
        back_(0, chunkBytes),
        ballLimit_(ballLimit),
        chunkBytes_(chunkBytes) {
    for (std::size_t i = 0; i < ends.starts.size(); ++i) {
      const std::uint32_t id = balls_.enter(ends.starts[i]);
      if (balls_.levels(id).forward == 0) {
        balls_.levels(id).forward = 1;
        front_.push(id);
      }
    }
    for (std::size_t i = 0; i < ends.goals.size(); ++i) {
      const std::uint32_t id = balls_.enter(ends.goals[i]);
      if (balls_.levels(id).backward == 0) {
        balls_.levels(id).backward = 1;
        back_.push(id);
      }
    }
  }

  // The answer, or none when the balls outgrow their limit.
  std::optional<WaySearchResult> run() {
    WaySearchResult result;
    for (;;) {
      if (const std::uint32_t chainUnits = meeting()) {
        result.chain = answer(chainUnits);
        result.outcome = WayOutcome::kFound;
        return result;
      }
      const std::size_t backSize = back_.size() - backStart_.back();
      if (front_.size() == 0 || backSize == 0) return result;  // NOWAY
      const bool fits = front_.size() <= backSize ? stepForward() : stepBackward();
      if (!fits) return std::nullopt;
    }
  }

 private:
  bool full() const { return balls_.size() > ballLimit_; }

  // Asks for what the scan of the unit at `place` in `list` (of `count`)
  // will read, kAhead units before it: its bucket's bounds first, then its
  // bucket, then the keys.
  template <ArcBuckets::ArcEnd kEnd>
  void prefetchAhead(const ChunkedArray<std::uint32_t>& list, std::size_t place,
                     std::size_t count) const {
    if (place + 3 * kAhead < count) {
      arcs_.prefetchEnds<kEnd>(balls_.number(list[place + 3 * kAhead]));
    }
    if (place + 2 * kAhead < count) {
      arcs_.prefetchLinks<kEnd>(balls_.number(list[place + 2 * kAhead]));
    }
    if (place + kAhead < count) arcs_.prefetchKeys<kEnd>(balls_.number(list[place + kAhead]));
  }

  bool stepForward() {
    arcs_.prepare<ArcBuckets::ArcEnd::kTail>();
    ChunkedArray<std::uint32_t> next(0, chunkBytes_);
    const std::size_t count = front_.size();
    for (std::size_t i = 0; i < count && !full(); ++i) {
      prefetchAhead<ArcBuckets::ArcEnd::kTail>(front_, i, count);
      arcs_.forEachFrom(balls_.number(front_[i]), [&](std::int32_t head) {
        const std::uint32_t id = balls_.enter(head);
        if (balls_.levels(id).forward != 0) return;
        balls_.levels(id).forward = level_ + 1;
        next.push(id);
      });
    }
    front_ = std::move(next);
    ++level_;
    return !full();
  }

  // The backward levels lie one after another in back_: level j is
  // back_[backStart_[j] .. backStart_[j + 1]), the last one up to the end.
  bool stepBackward() {
    arcs_.prepare<ArcBuckets::ArcEnd::kHead>();
    const std::size_t begin = backStart_.back();
    const std::size_t end = back_.size();
    backStart_.push_back(end);
    for (std::size_t q = begin; q < end && !full(); ++q) {
      prefetchAhead<ArcBuckets::ArcEnd::kHead>(back_, q, end);
      arcs_.forEachInto(balls_.number(back_[q]), [&](std::int32_t tail) {
        const std::uint32_t id = balls_.enter(tail);
        if (balls_.levels(id).backward != 0) return;
        balls_.levels(id).backward = backLevel_ + 2;
        back_.push(id);
      });
    }
    ++backLevel_;
    return !full();
  }

  // The least f + b over the frontiers' units that both balls hold, 0 when
  // none does (the first units they share are on a frontier).
  std::uint32_t meeting() const {
    std::uint32_t best = 0;
    auto consider = [&](std::uint32_t id) {
      const Levels& levels = balls_.levels(id);
      if (levels.forward == 0 || levels.backward == 0) return;
      const std::uint32_t units = levels.forward + levels.backward - 1;
      if (best == 0 || units < best) best = units;
    };
    for (std::size_t i = 0; i < front_.size(); ++i) consider(front_[i]);
    for (std::size_t q = backStart_.back(); q < back_.size(); ++q) consider(back_[q]);
    return best;
  }

  std::vector<std::int32_t> answer(std::uint32_t chainUnits);
  std::vector<std::uint32_t> markChainBeyond(std::uint32_t chainUnits);

  // How many units apart the reads of a bucket scan are asked for.
  static constexpr std::size_t kAhead = 4;

  ArcBuckets arcs_;
  Balls balls_;
  ChunkedArray<std::uint32_t> front_;  // ids on forward level level_
  ChunkedArray<std::uint32_t> back_;   // ids by backward level, see stepBackward
  std::vector<std::size_t> backStart_{0};
  std::uint32_t level_ = 1;
  std::uint32_t backLevel_ = 0;
  std::size_t ballLimit_;
  std::size_t chunkBytes_;
};

// Forward levels for the chain units beyond the forward ball (see
// way_search.h): the chain units of level F are the frontier's units with
// b = D - F, and going down the backward levels below, a unit y is a chain
// unit iff an arc x -> y comes from a chain unit x one level up (then
// f(y) = D - b(y); no unit below is in the forward ball, since f + b >= D).
// Returns the chain units of level D (the goals there).
std::vector<std::uint32_t> TwoWaves::markChainBeyond(std::uint32_t chainUnits) {
  const std::uint32_t beyond = chainUnits - level_;  // backward levels below the frontier's
  std::vector<std::uint32_t> marks;
  for (std::size_t i = 0; i < front_.size(); ++i) {
    const Levels& levels = balls_.levels(front_[i]);
    if (levels.backward == beyond + 1) marks.push_back(front_[i]);
  }
  // Along the arcs leaving the chain units when those are bucketed (the
  // chain is a small part of the backward ball), else along the arcs into
  // each unit of the levels below.
  const bool leaving = arcs_.built<ArcBuckets::ArcEnd::kTail>();
  ChunkedBits marked(leaving ? 0 : balls_.size(), chunkBytes_);
  for (std::uint32_t j = beyond; j-- > 0;) {
    std::vector<std::uint32_t> next;
    auto mark = [&](std::uint32_t id) {
      balls_.levels(id).forward = chainUnits - j;
      next.push_back(id);
    };
    if (leaving) {
      for (std::uint32_t id : marks) {
        arcs_.forEachFrom(balls_.number(id), [&](std::int32_t head) {
          const std::optional<std::uint32_t> to = balls_.find(head);
          if (!to) return;
          const Levels& levels = balls_.levels(*to);
          if (levels.backward == j + 1 && levels.forward == 0) mark(*to);
        });
      }
    } else {
      // A level's own marks are set once it is done: the marked tails of
      // arcs into y are then one level up, since b(x) <= b(y) + 1.
      for (std::uint32_t id : marks) marked.insert(id);
      const std::size_t end = j + 1 < backStart_.size() ? backStart_[j + 1] : back_.size();
      for (std::size_t q = backStart_[j]; q < end; ++q) {
        prefetchAhead<ArcBuckets::ArcEnd::kHead>(back_, q, end);
        bool onChain = false;
        arcs_.forEachInto(balls_.number(back_[q]), [&](std::int32_t tail) {
          const std::optional<std::uint32_t> from = balls_.find(tail);
          onChain = onChain || (from && marked.contains(*from));
        });
        if (onChain) mark(back_[q]);
      }
    }
    marks = std::move(next);
  }
  return marks;
}

// The smallest goal on level D, and the walk back from it: at each unit of
// level d, the tail of the last arc in link order into it from level d - 1.
// Every such tail is on a chain, so its level is known: exact inside the
// forward ball, set by markChainBeyond beyond it.
std::vector<std::int32_t> TwoWaves::answer(std::uint32_t chainUnits) {
  const std::vector<std::uint32_t> goals = markChainBeyond(chainUnits);
  std::int32_t found = balls_.number(goals[0]);
  for (std::uint32_t id : goals) found = std::min(found, balls_.number(id));
  std::vector<std::int32_t> chain(chainUnits);
  std::int32_t unit = found;
  for (std::uint32_t d = chainUnits; d > 1; --d) {
    chain[d - 1] = unit;
    std::int32_t last = 0;
    arcs_.forEachInto(unit, [&](std::int32_t tail) {
      const std::optional<std::uint32_t> from = balls_.find(tail);
      if (from && balls_.levels(*from).forward == d - 1) last = tail;
    });
    unit = last;
  }
  chain[0] = unit;
  return chain;
}

}  // namespace

std::optional<WaySearchResult> findWayInBuckets(const LinkKeys& keys, const WayEnds& ends,
                                                std::size_t ballLimit, std::size_t chunkBytes) {
  if (keys.size() >= kNoId) return std::nullopt;
  TwoWaves waves(keys, ends, ballLimit, chunkBytes);
  return waves.run();
}

}  // namespace korvo
