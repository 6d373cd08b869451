// The two waves by passes over the link keys. Each pass goes over the keys
// in blocks: a branch-free loop picks the arcs whose tail may be on the
// forward frontier or whose head may be on the backward one (a bit filter
// per frontier), and only those are looked up in the table of units
// touched. The argument for the answer's exactness is in way_search.h.
#include "search/pass_waves.h"

#include <algorithm>
#include <array>

#include "search/unit_filter.h"

namespace korvo {
namespace {

// Links scanned at a time, whose picked links are then looked at one by
// one.
constexpr std::size_t kScanBlock = 256;

// A frontier is advanced only while it is at most this many times the
// other: the smaller wave grows, the larger would touch far more units.
constexpr std::uint64_t kImbalance = 8;

// Writes to `picked` the places i of keys[0, n), n <= kScanBlock, with a
// unit that may be on a frontier; returns how many. The links are not told
// apart by their arrows here: one filter for both frontiers, tested with
// both units, takes the fewest steps a link, and the few links picked are
// looked at in full by reach(). No branch per link: every place is written,
// and the count moves past it only when picked.
template <typename Filter>
std::size_t pickLinks(const LinkKey* key, std::size_t n, const Filter& filter,
                      std::uint32_t* picked) {
  std::size_t found = 0;
  for (std::size_t i = 0; i < n; ++i) {
    picked[found] = static_cast<std::uint32_t>(i);
    found += filter.mayHold(key[i].unitNumber) | filter.mayHold(key[i].secondUnitNumber);
  }
  return found;
}

// Room for the marker units and their first levels, within the limit.
std::size_t expectedUnits(const WayEnds& ends, std::size_t touchedLimit) {
  return std::min(4 * (ends.starts.size() + ends.goals.size()), touchedLimit);
}

}  // namespace

PassWaves::PassWaves(const LinkKeys& keys, const WayEnds& ends, std::uint64_t budget,
                     std::size_t touchedLimit, std::size_t chunkBytes)
    : keys_(keys),
      ends_(ends),
      budget_(budget),
      touchedLimit_(touchedLimit),
      chunkBytes_(chunkBytes),
      units_(UnitIndex::hashed(expectedUnits(ends, touchedLimit), chunkBytes)),
      state_(0, chunkBytes),
      front_(0, chunkBytes),
      back_(0, chunkBytes),
      nextFront_(0, chunkBytes),
      nextBack_(0, chunkBytes),
      arcs_(0, chunkBytes),
      recordStart_(0, chunkBytes) {}

bool PassWaves::enter(std::int32_t unit, std::uint32_t* id) {
  const std::uint32_t before = units_.size();
  if (before >= touchedLimit_) {
    auto had = units_.find(unit);
    if (had) *id = *had;
    return had.has_value();
  }
  *id = units_.insert(unit);
  if (*id == before) state_.push({unit, 0, 0, kNoId});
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
    if (state_[id].forward == 0) {
      state_[id].forward = 1;
      front_.push(id);
    }
  }
  for (std::size_t i = 0; i < ends_.goals.size(); ++i) {
    enter(ends_.goals[i], &id);
    if (state_[id].backward == 0) {
      state_[id].backward = 1;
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
    if (state_[id].forward == 0 || state_[id].backward == 0) return;
    const std::uint32_t units = state_[id].forward + state_[id].backward - 1;
    if (best == 0 || units < best) best = units;
  };
  for (std::size_t i = 0; i < front_.size(); ++i) consider(front_[i]);
  for (std::size_t i = 0; i < back_.size(); ++i) consider(back_[i]);
  return best;
}

PassWaves::Sides PassWaves::nextSides() const {
  if (!allowed_.forward) return {false, true};
  if (!allowed_.backward) return {true, false};
  const std::uint64_t front = front_.size();
  const std::uint64_t back = back_.size();
  // The first pass advances the smaller wave only: when a link joins a
  // start and a goal unit it settles the answer without entering the
  // other wave's level.
  if (level_ == 1 && backLevel_ == 0) return {front <= back, back < front};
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

void PassWaves::reach(const LinkKey& key, std::uint32_t link, Sides sides) {
  std::int32_t tail = 0;
  std::int32_t head = 0;
  if (!arcOf(key, &tail, &head)) return;
  std::uint32_t id = 0;
  if (sides.forward) {
    auto from = units_.find(tail);
    if (from && state_[*from].forward == level_) {
      if (!enter(head, &id)) {
        full_ = true;
        return;
      }
      if (state_[id].forward == 0) {
        state_[id].forward = level_ + 1;
        nextFront_.push(id);
        state_[id].lastIn = link;
      } else if (state_[id].forward == level_ + 1) {
        state_[id].lastIn = link;  // the pass goes in link order: the last one wins
      }
    }
  }
  if (sides.backward) {
    auto to = units_.find(head);
    if (to && state_[*to].backward == backLevel_ + 1) {
      if (!enter(tail, &id)) {
        full_ = true;
        return;
      }
      if (state_[id].backward == 0) {
        state_[id].backward = backLevel_ + 2;
        nextBack_.push(id);
        arcs_.push(link);
      } else if (state_[id].backward == backLevel_ + 2) {
        arcs_.push(link);
      }
    }
  }
}

template <typename Filter>
bool PassWaves::pass(Sides sides) {
  Filter filter;
  filter.reset(frontierSize(sides));
  if (sides.forward) {
    for (std::size_t i = 0; i < front_.size(); ++i) filter.add(state_[front_[i]].number);
  }
  if (sides.backward) {
    for (std::size_t i = 0; i < back_.size(); ++i) filter.add(state_[back_[i]].number);
  }
  const std::size_t touchedBefore = units_.size();
  std::uint64_t probes = 0;
  std::size_t scanned = 0;
  std::array<std::uint32_t, kScanBlock> picked;
  for (std::size_t c = 0, chunks = keys_.chunkCount(); c < chunks && !full_; ++c) {
    const auto chunk = keys_.chunk(c);
    const auto first = static_cast<std::uint32_t>(keys_.chunkStart(c));
    for (std::size_t begin = 0; begin < chunk.size() && !full_; begin += kScanBlock) {
      const LinkKey* const key = chunk.data() + begin;
      const std::size_t n = std::min(kScanBlock, chunk.size() - begin);
      scanned += n;
      const std::size_t found = pickLinks(key, n, filter, picked.data());
      probes += found;
      for (std::size_t m = 0; m < found; ++m) {
        const std::uint32_t i = picked[m];
        reach(key[i], first + static_cast<std::uint32_t>(begin) + i, sides);
      }
    }
  }
  return finishPass(sides, scanned, probes, touchedBefore);
}

std::size_t PassWaves::frontierSize(Sides sides) const {
  return (sides.forward ? front_.size() : 0) + (sides.backward ? back_.size() : 0);
}

bool PassWaves::pass(Sides sides) {
  // A small frontier's filter takes fewer steps a link.
  if (frontierSize(sides) <= SmallUnitFilter::kMaxUnits) return pass<SmallUnitFilter>(sides);
  return pass<UnitFilter>(sides);
}

bool PassWaves::finishPass(Sides sides, std::size_t scanned, std::uint64_t probes,
                           std::size_t touchedBefore) {
  if (full_) {
    // The links read; the probes are bounded by the table's limit, which
    // is a small share of the links.
    spent_ += scanned;
    return false;
  }
  spent_ += keys_.size() + kProbeCost * probes + kTouchCost * (units_.size() - touchedBefore);
  lastProbes_ = probes;
  lastFrontier_ = frontierSize(sides);
  ++passes_;
  if (sides.forward) {
    frontBefore_ = front_.size();
    front_ = std::move(nextFront_);
    nextFront_ = ChunkedArray<std::uint32_t>(0, chunkBytes_);
    ++level_;
  }
  if (sides.backward) {
    backBefore_ = back_.size();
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
    const UnitState& unit = state_[front_[i]];
    const bool onChain = unit.backward != 0 && unit.forward + unit.backward - 1 == chainUnits;
    if (onChain) level->push(front_[i]);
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
      if (state_[idOf(tail)].forward != k) continue;
      const std::uint32_t id = idOf(head);
      if (state_[id].forward == 0) {
        state_[id].forward = k + 1;
        state_[id].lastIn = link;
        next.push(id);
      } else if (state_[id].forward == k + 1) {
        state_[id].lastIn = std::max(state_[id].lastIn, link);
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
    if (state_[goals[i]].number < state_[id].number) id = goals[i];
  }
  result->chain.resize(chainUnits);
  for (std::uint32_t d = chainUnits; d > 1; --d) {
    result->chain[d - 1] = state_[id].number;
    id = idOf(tailOf(keys_[state_[id].lastIn]));
  }
  result->chain[0] = state_[id].number;
  result->outcome = WayOutcome::kFound;
}

// After a pass that advanced `sides` and filled the table: when one wave
// alone made nearly all of the new level (one start with a great many links
// out, a goal with a great many in), starts over with that wave held at its
// first level, so that the other wave alone goes on to meet it.
bool PassWaves::restartHolding(Sides sides) {
  if (restarted_) return false;
  const bool holdForward = sides.forward && nextFront_.size() > kImbalance * nextBack_.size();
  const bool holdBackward = sides.backward && nextBack_.size() > kImbalance * nextFront_.size();
  if (!holdForward && !holdBackward) return false;
  restarted_ = true;
  allowed_ = {!holdForward, !holdBackward};
  units_ = UnitIndex::hashed(expectedUnits(ends_, touchedLimit_), chunkBytes_);
  state_.reset(0, chunkBytes_);
  for (ChunkedArray<std::uint32_t>* list :
       {&front_, &back_, &nextFront_, &nextBack_, &arcs_, &recordStart_}) {
    list->reset(0, chunkBytes_);
  }
  level_ = 1;
  backLevel_ = 0;
  lastProbes_ = 0;
  lastFrontier_ = 0;
  frontBefore_ = 0;
  backBefore_ = 0;
  full_ = false;
  seed();
  return true;
}

PassWaves::Frontiers PassWaves::frontiers() const {
  const bool held = !allowed_.forward || !allowed_.backward;
  const std::size_t frontBefore = frontBefore_ == 0 ? front_.size() : frontBefore_;
  const std::size_t backBefore = backBefore_ == 0 ? back_.size() : backBefore_;
  return {front_.size(), back_.size(), frontBefore, backBefore, passes_, held};
}

bool PassWaves::run(WaySearchResult* result) {
  // The first pass, which advances the smaller side, guessed from the
  // marker units before any is entered.
  const std::uint64_t smaller = std::min(ends_.starts.size(), ends_.goals.size());
  if (keys_.size() + kProbeCost * 4 * smaller > budget_) return false;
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
    if (!affordable(sides)) return false;
    if (!pass(sides) && !restartHolding(sides)) return false;
  }
}

}  // namespace korvo
