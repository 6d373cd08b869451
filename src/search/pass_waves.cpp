// The two waves by passes over the link keys. Each pass goes over the keys
// in blocks: a branch-free loop picks the arcs whose tail may be on the
// forward frontier or whose head may be on the backward one (a bit filter
// per frontier), and only those are looked up in the table of units
// touched. The argument for the answer's exactness is in way_search.h.
#include "search/pass_waves.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

namespace korvo {
namespace {

// Links scanned at a time, whose picked arcs are then looked at one by one.
constexpr std::size_t kScanBlock = 512;

// A frontier is advanced only while it is at most this many times the
// other: the smaller wave grows, the larger would touch far more units.
constexpr std::uint64_t kImbalance = 8;

// A quick "surely not" for the units of a frontier: about 32 bits per unit,
// at most 2^18 bits (32 KiB, within a first-level cache), one per hash of a
// unit number. An empty filter holds nothing.
class UnitFilter {
 public:
  void reset(std::size_t units) {
    const std::uint64_t want = std::uint64_t{units} * 32;
    const std::uint64_t slots = std::bit_ceil(std::clamp<std::uint64_t>(want, 64, kMaxSlots));
    shift_ = 32 - static_cast<unsigned>(std::countr_zero(slots));
    bits_.assign(static_cast<std::size_t>(slots / 64), 0);
  }
  void add(std::int32_t unit) {
    const std::uint32_t s = slot(unit);
    bits_[s >> 6] |= std::uint64_t{1} << (s & 63);
  }
  std::uint32_t mayHold(std::int32_t unit) const {
    const std::uint32_t s = slot(unit);
    return static_cast<std::uint32_t>(bits_[s >> 6] >> (s & 63)) & 1u;
  }

 private:
  static constexpr std::uint64_t kMaxSlots = std::uint64_t{1} << 18;
  std::uint32_t slot(std::int32_t unit) const {
    return (static_cast<std::uint32_t>(unit) * 0x9E3779B1u) >> shift_;
  }

  std::vector<std::uint64_t> bits_;
  unsigned shift_ = 26;
};

// The filters of one pass.
struct PassFilters {
  UnitFilter tails;  // the forward frontier
  UnitFilter heads;  // the backward frontier
};

}  // namespace

PassWaves::PassWaves(const LinkKeys& keys, const WayEnds& ends, std::uint64_t budget,
                     std::size_t touchedLimit, std::size_t chunkBytes)
    : keys_(keys),
      ends_(ends),
      budget_(budget),
      touchedLimit_(touchedLimit),
      chunkBytes_(chunkBytes),
      units_(UnitIndex::hashed(ends.starts.size() + ends.goals.size(), chunkBytes)),
      number_(0, chunkBytes),
      forward_(0, chunkBytes),
      backward_(0, chunkBytes),
      lastIn_(0, chunkBytes),
      front_(0, chunkBytes),
      back_(0, chunkBytes),
      nextFront_(0, chunkBytes),
      nextBack_(0, chunkBytes),
      arcs_(0, chunkBytes),
      recordStart_(0, chunkBytes) {}

bool PassWaves::enter(std::int32_t unit, std::uint32_t* id) {
  if (auto had = units_.find(unit)) {
    *id = *had;
    return true;
  }
  if (units_.size() >= touchedLimit_) return false;
  *id = units_.insert(unit);
  number_.push(unit);
  forward_.push(0);
  backward_.push(0);
  lastIn_.push(kNoId);
  return true;
}

// Level 1 of the forward wave (the start units) and level 0 of the backward
// one (the goal units), each unit once. The marker units are few enough to
// enter whatever the limit.
void PassWaves::seed() {
  const std::size_t limit = touchedLimit_;
  touchedLimit_ = kNoId;
  std::uint32_t id = 0;
  for (std::size_t i = 0; i < ends_.starts.size(); ++i) {
    enter(ends_.starts[i], &id);
    if (forward_[id] == 0) {
      forward_[id] = 1;
      front_.push(id);
    }
  }
  for (std::size_t i = 0; i < ends_.goals.size(); ++i) {
    enter(ends_.goals[i], &id);
    if (backward_[id] == 0) {
      backward_[id] = 1;
      back_.push(id);
    }
  }
  touchedLimit_ = std::max(limit, std::size_t{units_.size()});
  recordStart_.push(0);
}

// The least f + b over the units of the frontiers that both waves have
// reached (the first units they share are on a frontier), or 0 when there
// is none.
std::uint32_t PassWaves::meeting() const {
  std::uint32_t best = 0;
  auto consider = [&](std::uint32_t id) {
    if (forward_[id] == 0 || backward_[id] == 0) return;
    const std::uint32_t units = forward_[id] + backward_[id] - 1;
    if (best == 0 || units < best) best = units;
  };
  for (std::size_t i = 0; i < front_.size(); ++i) consider(front_[i]);
  for (std::size_t i = 0; i < back_.size(); ++i) consider(back_[i]);
  return best;
}

PassWaves::Sides PassWaves::nextSides() const {
  const std::uint64_t front = front_.size();
  const std::uint64_t back = back_.size();
  return {front <= kImbalance * back, back <= kImbalance * front};
}

// Whether one more pass fits the budget: the links read, and the probes
// guessed from the last pass's probes per frontier unit.
bool PassWaves::affordable(Sides sides) const {
  const std::uint64_t frontier =
      (sides.forward ? front_.size() : 0) + (sides.backward ? back_.size() : 0);
  const std::uint64_t probes =
      lastFrontier_ == 0 ? 4 * frontier : lastProbes_ * frontier / lastFrontier_;
  return spent_ + keys_.size() + kProbeCost * probes <= budget_;
}

void PassWaves::reach(std::uint32_t link, Sides sides) {
  std::int32_t tail = 0;
  std::int32_t head = 0;
  arcOf(keys_[link], &tail, &head);
  std::uint32_t id = 0;
  if (sides.forward) {
    auto from = units_.find(tail);
    if (from && forward_[*from] == level_) {
      if (!enter(head, &id)) {
        full_ = true;
        return;
      }
      if (forward_[id] == 0) {
        forward_[id] = level_ + 1;
        nextFront_.push(id);
        lastIn_[id] = link;
      } else if (forward_[id] == level_ + 1) {
        lastIn_[id] = link;  // the pass goes in link order: the last one wins
      }
    }
  }
  if (sides.backward) {
    auto to = units_.find(head);
    if (to && backward_[*to] == backLevel_ + 1) {
      if (!enter(tail, &id)) {
        full_ = true;
        return;
      }
      if (backward_[id] == 0) {
        backward_[id] = backLevel_ + 2;
        nextBack_.push(id);
        arcs_.push(link);
      } else if (backward_[id] == backLevel_ + 2) {
        arcs_.push(link);
      }
    }
  }
}

bool PassWaves::pass(Sides sides) {
  PassFilters filters;
  filters.tails.reset(sides.forward ? front_.size() : 0);
  filters.heads.reset(sides.backward ? back_.size() : 0);
  if (sides.forward) {
    for (std::size_t i = 0; i < front_.size(); ++i) filters.tails.add(number_[front_[i]]);
  }
  if (sides.backward) {
    for (std::size_t i = 0; i < back_.size(); ++i) filters.heads.add(number_[back_[i]]);
  }
  const std::size_t touchedBefore = units_.size();
  std::uint64_t probes = 0;
  std::array<std::uint32_t, kScanBlock> picked;
  for (std::size_t c = 0, chunks = keys_.chunkCount(); c < chunks && !full_; ++c) {
    const auto chunk = keys_.chunk(c);
    const auto first = static_cast<std::uint32_t>(keys_.chunkStart(c));
    for (std::size_t begin = 0; begin < chunk.size() && !full_; begin += kScanBlock) {
      const LinkKey* const key = chunk.data() + begin;
      const std::size_t n = std::min(kScanBlock, chunk.size() - begin);
      std::size_t found = 0;
      for (std::size_t i = 0; i < n; ++i) {
        std::int32_t tail = 0;
        std::int32_t head = 0;
        const std::uint32_t isArc = arcOf(key[i], &tail, &head) ? 1u : 0u;
        picked[found] = static_cast<std::uint32_t>(i);
        found += isArc & (filters.tails.mayHold(tail) | filters.heads.mayHold(head));
      }
      probes += found;
      const auto blockFirst = first + static_cast<std::uint32_t>(begin);
      for (std::size_t m = 0; m < found; ++m) reach(blockFirst + picked[m], sides);
    }
  }
  if (full_) return false;
  spent_ += keys_.size() + kProbeCost * probes + kTouchCost * (units_.size() - touchedBefore);
  lastProbes_ = probes;
  lastFrontier_ = (sides.forward ? front_.size() : 0) + (sides.backward ? back_.size() : 0);
  if (sides.forward) {
    front_ = std::move(nextFront_);
    nextFront_ = ChunkedArray<std::uint32_t>(0, chunkBytes_);
    ++level_;
  }
  if (sides.backward) {
    back_ = std::move(nextBack_);
    nextBack_ = ChunkedArray<std::uint32_t>(0, chunkBytes_);
    ++backLevel_;
    recordStart_.push(static_cast<std::uint32_t>(arcs_.size()));
  }
  return true;
}

// Forward levels for the chain units beyond the forward ball, from those of
// level level_ along the recorded arcs; `*level` ends as the chain units of
// level `chainUnits`, the goals there.
void PassWaves::sweep(std::uint32_t chainUnits, ChunkedArray<std::uint32_t>* level) {
  for (std::size_t i = 0; i < front_.size(); ++i) {
    const std::uint32_t id = front_[i];
    if (backward_[id] != 0 && forward_[id] + backward_[id] - 1 == chainUnits) level->push(id);
  }
  for (std::uint32_t k = level_; k < chainUnits; ++k) {
    // The arcs from backward level D - k to D - k - 1.
    const std::uint32_t j = chainUnits - k - 1;
    ChunkedArray<std::uint32_t> next(0, chunkBytes_);
    for (std::uint32_t r = recordStart_[j]; r != recordStart_[j + 1]; ++r) {
      const std::uint32_t link = arcs_[r];
      std::int32_t tail = 0;
      std::int32_t head = 0;
      arcOf(keys_[link], &tail, &head);
      if (forward_[idOf(tail)] != k) continue;
      const std::uint32_t id = idOf(head);
      if (forward_[id] == 0) {
        forward_[id] = k + 1;
        lastIn_[id] = link;
        next.push(id);
      } else if (forward_[id] == k + 1) {
        lastIn_[id] = std::max(lastIn_[id], link);
      }
    }
    *level = std::move(next);
  }
}

void PassWaves::answer(std::uint32_t chainUnits, WaySearchResult* result) {
  ChunkedArray<std::uint32_t> goals(0, chunkBytes_);
  sweep(chainUnits, &goals);
  std::uint32_t id = goals[0];
  for (std::size_t i = 1; i < goals.size(); ++i) {
    if (number_[goals[i]] < number_[id]) id = goals[i];
  }
  result->chain.resize(chainUnits);
  for (std::uint32_t d = chainUnits; d > 1; --d) {
    result->chain[d - 1] = number_[id];
    id = idOf(tailOf(keys_[lastIn_[id]]));
  }
  result->chain[0] = number_[id];
  result->outcome = WayOutcome::kFound;
}

bool PassWaves::run(WaySearchResult* result) {
  seed();
  for (;;) {
    if (const std::uint32_t chainUnits = meeting()) {
      answer(chainUnits, result);
      return true;
    }
    // A wave that made an empty level has reached all it can.
    if (front_.size() == 0 || back_.size() == 0) {
      result->outcome = WayOutcome::kNoWay;
      return true;
    }
    const Sides sides = nextSides();
    if (!affordable(sides) || !pass(sides)) return false;
  }
}

}  // namespace korvo
