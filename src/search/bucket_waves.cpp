// The two waves over bucketed arcs: the buckets, the balls by unit number,
// the steps, and the answer read off the balls.
#include "search/bucket_waves.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "search/arc_buckets.h"
#include "search/unit_index.h"
#include "search/way_search_storage.h"

namespace korvo {
namespace {

// The levels of a unit in the balls: its forward level f (0: none) and its
// backward level b plus one (0: none).
struct Levels {
  std::uint32_t forward;
  std::uint32_t backward;
};

// Both balls by unit number: ids in order of entry, per id the number and
// the levels. A marker unit gets its first level when it enters.
class Balls {
 public:
  // Room for about `expected` units before the table grows.
  Balls(const WayEnds& ends, std::size_t expected, std::size_t chunkBytes)
      : ends_(ends),
        ids_(UnitIndex::hashed(expected, chunkBytes)),
        numbers_(0, chunkBytes),
        levels_(0, chunkBytes) {
    numbers_.reserve(expected);
    levels_.reserve(expected);
  }

  std::uint32_t enter(std::int32_t unit) {
    const std::uint32_t before = ids_.size();
    const std::uint32_t id = ids_.insert(unit);
    if (id == before) {
      numbers_.push(unit);
      levels_.push(
          {ends_.startSet.contains(unit) ? 1u : 0u, ends_.goalSet.contains(unit) ? 1u : 0u});
    }
    return id;
  }
  std::optional<std::uint32_t> find(std::int32_t unit) const { return ids_.find(unit); }
  std::uint32_t size() const { return ids_.size(); }
  std::int32_t number(std::uint32_t id) const { return numbers_[id]; }
  Levels& levels(std::uint32_t id) { return levels_[id]; }
  const Levels& levels(std::uint32_t id) const { return levels_[id]; }

 private:
  const WayEnds& ends_;
  UnitIndex ids_;
  ChunkedArray<std::int32_t> numbers_;
  ChunkedArray<Levels> levels_;
};

class TwoWaves {
 public:
  TwoWaves(const LinkKeys& keys, const WayEnds& ends, const StepHint& hint, std::size_t ballLimit,
           std::size_t chunkBytes)
      : ends_(ends),
        hint_(hint),
        arcs_(keys, chunkBytes),
        // Room for the marker units and their next levels, within the limit.
        balls_(ends, std::min(4 * (ends.starts.size() + ends.goals.size()), ballLimit), chunkBytes),
        front_(0, chunkBytes),
        back_(0, chunkBytes),
        records_(0, chunkBytes),
        ballLimit_(ballLimit),
        buildCost_(keys.size() / kLinksPerBuildUnit),
        chunkBytes_(chunkBytes) {}

  // The answer, or none when the balls outgrow their limit.
  std::optional<WaySearchResult> run() {
    WaySearchResult result;
    for (;;) {
      if (const std::uint32_t chainUnits = meeting()) {
        result.chain = answer(chainUnits);
        result.outcome = WayOutcome::kFound;
        return result;
      }
      const std::size_t backSize = backCount();
      if (frontCount() == 0 || backSize == 0) return result;  // NOWAY
      const bool fits = forwardNext(backSize) ? stepForward() : stepBackward();
      if (!fits) return std::nullopt;
    }
  }

 private:
  bool full() const { return balls_.size() > ballLimit_; }

  // A wave's first level is its marker units, which enter the balls when
  // the other wave reaches them or when the wave first steps (then listed
  // as its frontier): a thin backward wave from a goal deep in the graph
  // never enters the 1000 start units it meets at the last step.
  std::size_t frontCount() const { return frontListed_ ? front_.size() : ends_.startSet.size(); }
  std::size_t backCount() const {
    return backListed_ ? back_.size() - backStart_.back() : ends_.goalSet.size();
  }
  void listFront() {
    if (frontListed_) return;
    frontListed_ = true;
    front_.reserve(ends_.startSet.size());
    ends_.startSet.forEach([&](std::int32_t unit) { front_.push(balls_.enter(unit)); });
  }
  void listBack() {
    if (backListed_) return;
    backListed_ = true;
    back_.reserve(ends_.goalSet.size());
    ends_.goalSet.forEach([&](std::int32_t unit) { back_.push(balls_.enter(unit)); });
  }

  // The smaller frontier steps next, a side whose buckets are not made yet
  // counted as if its frontier were larger by what making them costs (so
  // that the second side is made only when its steps save that much).
  bool forwardNext(std::size_t backSize) const {
    const bool tails = arcs_.built<ArcBuckets::ArcEnd::kTail>();
    const bool heads = arcs_.built<ArcBuckets::ArcEnd::kHead>();
    // A first step that the passes saw make more units than the balls hold
    // goes last.
    const bool forwardOverflows = !frontListed_ && hint_.forward > ballLimit_;
    const bool backwardOverflows = !backListed_ && hint_.backward > ballLimit_;
    if (forwardOverflows != backwardOverflows) return backwardOverflows;
    const std::size_t forward = frontCount() + (tails ? 0 : buildCost_);
    const std::size_t backward = backSize + (heads ? 0 : buildCost_);
    return forward <= backward;
  }

  // Asks for what the scan of the unit at `place` in `list` (of `count`)
  // will read, kAhead units before it: its bucket's bounds first, then its
  // bucket, then the keys.
  template <ArcBuckets::ArcEnd kEnd>
  KORVO_PREFETCH_INLINE void prefetchAhead(const ChunkedArray<std::uint32_t>& list,
                                           std::size_t place, std::size_t count) const {
    if (place + 3 * kAhead < count) {
      arcs_.prefetchEnds<kEnd>(balls_.number(list[place + 3 * kAhead]));
    }
    if (place + 2 * kAhead < count) {
      arcs_.prefetchLinks<kEnd>(balls_.number(list[place + 2 * kAhead]));
    }
    if (place + kAhead < count) arcs_.prefetchKeys<kEnd>(balls_.number(list[place + kAhead]));
  }

  bool stepForward() {
    listFront();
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
    lastStep_ = Step::kForward;
    return !full();
  }

  // The backward levels lie one after another in back_: level j is
  // back_[backStart_[j] .. backStart_[j + 1]), the last one up to the end.
  bool stepBackward() {
    listBack();
    arcs_.prepare<ArcBuckets::ArcEnd::kHead>();
    const std::size_t begin = backStart_.back();
    const std::size_t end = back_.size();
    backStart_.push_back(end);
    for (std::size_t q = begin; q < end && !full(); ++q) {
      prefetchAhead<ArcBuckets::ArcEnd::kHead>(back_, q, end);
      const std::uint32_t head = back_[q];
      arcs_.forEachInto(balls_.number(head), [&](std::int32_t tail) {
        const std::uint32_t id = balls_.enter(tail);
        const std::uint32_t backward = balls_.levels(id).backward;
        if (backward == 0) {
          balls_.levels(id).backward = backLevel_ + 2;
          back_.push(id);
        } else if (backward != backLevel_ + 2) {
          return;
        }
        record(id, head);
      });
    }
    closeRecords();
    ++backLevel_;
    lastStep_ = Step::kBackward;
    return !full();
  }

  // The least f + b over the frontiers' units that both balls hold, 0 when
  // none does. The first units they share are on a frontier, the one made
  // by the last step (a step enters units into one ball only), so after a
  // step only that frontier is read: the other may be many times larger
  // and unchanged through many steps.
  std::uint32_t meeting() const {
    std::uint32_t best = 0;
    auto consider = [&](std::uint32_t id) {
      const Levels& levels = balls_.levels(id);
      if (levels.forward == 0 || levels.backward == 0) return;
      const std::uint32_t units = levels.forward + levels.backward - 1;
      if (best == 0 || units < best) best = units;
    };
    if (lastStep_ != Step::kBackward) {
      for (std::size_t i = 0; i < front_.size(); ++i) consider(front_[i]);
    }
    if (lastStep_ != Step::kForward) {
      for (std::size_t q = backStart_.back(); q < back_.size(); ++q) consider(back_[q]);
    }
    return best;
  }

  // The arcs x -> y that a backward step followed from a unit x of the
  // level it made (b(x) = b(y) + 1), as ids, step by step: the chain units
  // below the forward ball are found along them (see markChainBeyond)
  // without reading each unit's bucket again. Once they are half as many
  // as the balls may hold units (half a byte a link at most) they are
  // dropped, and the buckets read again.
  struct Record {
    std::uint32_t tail;
    std::uint32_t head;
  };
  void record(std::uint32_t tail, std::uint32_t head) {
    if (!recording_) return;
    if (records_.size() >= ballLimit_ / 2) {
      recording_ = false;
      records_.reset(0, 1);
      return;
    }
    records_.push({tail, head});
  }
  void closeRecords() {
    if (recording_) recordStart_.push_back(records_.size());
  }

  std::vector<std::int32_t> answer(std::uint32_t chainUnits);
  std::vector<std::uint32_t> markChainBeyond(std::uint32_t chainUnits);

  // How many units apart the reads of a bucket scan are asked for.
  static constexpr std::size_t kAhead = 4;
  // Making a side's buckets (two passes over the links, writing at random)
  // costs about as much as a step over one frontier unit for this many links
  // (timed at 10^6 and 10^7 links).
  static constexpr std::size_t kLinksPerBuildUnit = 100;

  const WayEnds& ends_;
  StepHint hint_;  // see forwardNext()
  ArcBuckets arcs_;
  Balls balls_;
  ChunkedArray<std::uint32_t> front_;  // ids on forward level level_
  ChunkedArray<std::uint32_t> back_;   // ids by backward level, see stepBackward
  std::vector<std::size_t> backStart_{0};
  ChunkedArray<Record> records_;
  std::vector<std::size_t> recordStart_{0};  // step j's records from recordStart_[j]
  bool recording_ = true;
  std::uint32_t level_ = 1;
  std::uint32_t backLevel_ = 0;
  enum class Step { kNone, kForward, kBackward };
  Step lastStep_ = Step::kNone;  // the wave of the last step, see meeting()
  bool frontListed_ = false;     // see frontCount()
  bool backListed_ = false;
  std::size_t ballLimit_;
  std::size_t buildCost_;  // in frontier units, see forwardNext()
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
  if (frontListed_) {
    for (std::size_t i = 0; i < front_.size(); ++i) {
      const Levels& levels = balls_.levels(front_[i]);
      if (levels.backward == beyond + 1) marks.push_back(front_[i]);
    }
  } else {
    // Level 1 unlisted: its chain units are the start units on the
    // backward wave's last level.
    for (std::size_t q = backStart_[beyond]; q < back_.size(); ++q) {
      if (balls_.levels(back_[q]).forward == 1) marks.push_back(back_[q]);
    }
  }
  // Along the steps' records of their arcs while they are kept; else along
  // the arcs leaving the chain units when those are bucketed (the chain is a
  // small part of the backward ball), else along the arcs into each unit of
  // the levels below.
  const bool leaving = !recording_ && arcs_.built<ArcBuckets::ArcEnd::kTail>();
  ChunkedBits marked(leaving ? 0 : balls_.size(), chunkBytes_);
  for (std::uint32_t j = beyond; j-- > 0;) {
    std::vector<std::uint32_t> next;
    auto mark = [&](std::uint32_t id) {
      balls_.levels(id).forward = chainUnits - j;
      next.push_back(id);
    };
    if (recording_) {
      // Step j made level j + 1 from level j: its arcs lead from the marks.
      for (std::uint32_t id : marks) marked.insert(id);
      for (std::size_t r = recordStart_[j]; r != recordStart_[j + 1]; ++r) {
        const Record arc = records_[r];
        if (marked.contains(arc.tail) && balls_.levels(arc.head).forward == 0) mark(arc.head);
      }
    } else if (leaving) {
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
      arcs_.prepare<ArcBuckets::ArcEnd::kHead>();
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
  arcs_.prepare<ArcBuckets::ArcEnd::kHead>();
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
                                                const StepHint& hint, std::size_t ballLimit,
                                                std::size_t chunkBytes) {
  if (keys.size() >= kNoId) return std::nullopt;
  TwoWaves waves(keys, ends, hint, ballLimit, chunkBytes);
  return waves.run();
}

}  // namespace korvo
