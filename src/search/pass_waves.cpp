// The two waves by passes over the link keys, one wave a pass. Each pass
// goes over the keys in blocks: pickArcs picks the arcs whose tail may be
// on the forward frontier (or, a pass of the backward wave, whose head may
// be on the backward one; pickArcsAmong when the frontier is a few units),
// and only those are looked up in the table of units touched. The argument
// for the answer's exactness is in way_search.h.
#include "search/pass_waves.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "search/link_pick.h"
#include "search/unit_filter.h"

namespace korvo {
namespace {

// Links scanned at a time, whose picked links are then looked at one by
// one.
constexpr std::size_t kScanBlock = 256;

// The bits of the filters a scan tests: 32 KiB.
constexpr std::uint64_t kScanFilterBits = std::uint64_t{1} << 18;

// A wave whose new level is this many times the other wave's frontier,
// when it fills the table or while the first pass keeps its arcs, is held
// at its seeds (see restartHolding and pass).
constexpr std::uint64_t kImbalance = 8;

}  // namespace

std::uint64_t PassWaves::firstPassCost(const LinkKeys& keys, const WayEnds& ends) {
  // It advances the smaller side, guessed from the marker units.
  const std::uint64_t smaller = std::min(ends.starts.size(), ends.goals.size());
  return keys.size() + kProbeCost * kFirstProbesPerUnit * smaller;
}

PassWaves::PassWaves(const LinkKeys& keys, const WayEnds& ends, Budget budget,
                     std::size_t touchedLimit, std::size_t chunkBytes)
    : keys_(keys),
      ends_(ends),
      budget_(std::move(budget)),
      touchedLimit_(touchedLimit),
      chunkBytes_(chunkBytes),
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
  if (*id == before) {
    // The marker units' first levels are theirs from the start.
    state_.push({unit, ends_.startSet.contains(unit) ? 1u : 0u,
                 ends_.goalSet.contains(unit) ? 1u : 0u, kNoId});
  }
  return true;
}

// The table, made when the first units enter it, with room for about
// `expected` of them.
void PassWaves::makeTable(std::size_t expected) {
  units_ = UnitIndex::hashed(std::min(expected, touchedLimit_), chunkBytes_);
  state_.reserve(std::min(expected, touchedLimit_));
  tableMade_ = true;
}

std::size_t PassWaves::touched() const { return units_.size(); }

std::size_t PassWaves::roomLeft() const {
  return touchedLimit_ > touched() ? touchedLimit_ - touched() : 0;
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

PassWaves::Wave PassWaves::nextWave() const {
  if (held_) return *held_ == Wave::kForward ? Wave::kBackward : Wave::kForward;
  return frontCount() <= backCount() ? Wave::kForward : Wave::kBackward;
}

// Whether one more pass fits the budget: the links read, and the probes
// guessed from the last pass's probes per frontier unit.
bool PassWaves::affordable(Wave wave) const {
  const std::uint64_t frontier = frontierSize(wave);
  const std::uint64_t probes =
      lastFrontier_ == 0 ? kFirstProbesPerUnit * frontier : lastProbes_ * frontier / lastFrontier_;
  return spent_ + keys_.size() + kProbeCost * probes <= budget_(frontiers());
}

PassWaves::Arc PassWaves::arcAt(const LinkKey* block, std::uint32_t blockPlace, std::uint32_t i) {
  Arc arc{0, 0, blockPlace + i};
  arcOf(block[i], &arc.tail, &arc.head);
  return arc;
}

bool PassWaves::onFront(std::int32_t unit) const {
  if (level_ == 1) return ends_.startSet.contains(unit);
  const auto id = units_.find(unit);
  return id && state_[*id].forward == level_;
}

bool PassWaves::onBack(std::int32_t unit) const {
  if (backLevel_ == 0) return ends_.goalSet.contains(unit);
  const auto id = units_.find(unit);
  return id && state_[*id].backward == backLevel_ + 1;
}

void PassWaves::reachForward(std::int32_t head, std::uint32_t link) {
  std::uint32_t id = 0;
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

void PassWaves::reachBackward(std::int32_t tail, std::int32_t head, std::uint32_t link) {
  std::uint32_t id = 0;
  // The sweep finds the head of each recorded arc by its id: a goal unit
  // enters once an arc into it is followed.
  if (backLevel_ == 0 && !enter(head, &id)) {
    full_ = true;
    return;
  }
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

std::size_t PassWaves::fewUnits(Wave wave, std::array<std::int32_t, kFewUnits>* units) const {
  if (frontierSize(wave) > kFewUnits) return 0;
  const bool forward = wave == Wave::kForward;
  std::size_t count = 0;
  if (atFirstLevel(wave)) {
    // A wave at its first level: its marker units, each once.
    (forward ? ends_.startSet : ends_.goalSet).forEach([&](std::int32_t unit) {
      (*units)[count++] = unit;
    });
  } else {
    const ChunkedArray<std::uint32_t>& ids = forward ? front_ : back_;
    for (std::size_t i = 0; i < ids.size(); ++i) (*units)[count++] = state_[ids[i]].number;
  }
  return count;
}

void PassWaves::fillFilter(const ChunkedArray<std::uint32_t>& ids, std::uint64_t tests,
                           std::uint64_t maxBits, UnitFilter* filter, unsigned hash) const {
  filter->reset(ids.size(), tests, maxBits, hash);
  for (std::size_t i = 0, n = ids.size(); i < n; ++i) filter->add(state_[ids[i]].number);
}

void PassWaves::fillFilter(const ChunkedArray<std::int32_t>& units, const UnitSet& set,
                           std::uint64_t tests, std::uint64_t maxBits, UnitFilter* filter,
                           unsigned hash) {
  filter->reset(set.size(), tests, maxBits, hash);
  for (std::size_t c = 0; c < units.chunkCount(); ++c) {
    filter->addAll(units.chunk(c), units.chunkLength(c));
  }
}

// The first pass keeps the arcs it picks and follows them after the scan:
// an arc from a start unit into a goal unit then settles the answer before
// any unit is entered. Where the scan's filter lets through more false hits
// than the frontier has units (a large graph: over 10^7 links they would
// not fit a full host), it keeps only arcs that a filter of the frontier by
// the other hash also holds, nearly all of them ones it will follow; on a
// small graph the few false hits cost less than that filter, and following
// tests each kept arc exactly anyway. It tests the far ends against the
// other side's marker units first.
struct PassWaves::Kept {
  std::optional<UnitFilter> again;  // made where it tests the arcs
  ChunkedArray<Arc> arcs;
};

void PassWaves::follow(Wave wave, const Arc& arc) {
  if (wave == Wave::kForward) {
    if (onFront(arc.tail)) reachForward(arc.head, arc.link);
  } else if (onBack(arc.head)) {
    reachBackward(arc.tail, arc.head, arc.link);
  }
}

void PassWaves::take(Wave wave, const Arc& arc, const UnitFilter& farSide, Kept* kept) {
  if (kept == nullptr) {
    follow(wave, arc);
    return;
  }
  const bool forward = wave == Wave::kForward;
  if (kept->again && !kept->again->mayHold(forward ? arc.tail : arc.head)) return;
  if (farSide.mayHold(forward ? arc.head : arc.tail)) considerDirect(arc);
  // Once the answer is settled the rest of the scan looks for a better
  // direct arc only.
  if (directArc_ == kNoId) kept->arcs.push(arc);
}

void PassWaves::followKept(Wave wave, Kept* kept) {
  // Room for the units the arcs may enter (both ends of an arc into a goal
  // unit), within the limit, at once.
  const std::size_t expected = std::min(touchedLimit_, units_.size() + 2 * kept->arcs.size());
  if (!tableMade_) {
    makeTable(expected);
  } else {
    units_.reserve(expected);
    state_.reserve(expected);
  }
  for (std::size_t m = 0; m < kept->arcs.size() && !full_; ++m) follow(wave, kept->arcs[m]);
  kept->arcs.reset(0, chunkBytes_);
}

bool PassWaves::pass(Wave wave) {
  const bool forward = wave == Wave::kForward;
  // The advanced wave's frontier, which the scan reads, and (the first pass
  // only) the other side's marker units, tested on the arcs picked.
  UnitFilter near;
  UnitFilter far;
  // The first pass's filter of the far side and the one by the other hash
  // test only the arcs picked.
  const bool first = level_ == 1 && backLevel_ == 0;
  Kept firstKept{std::nullopt, ChunkedArray<Arc>(0, chunkBytes_)};
  Kept* kept = first ? &firstKept : nullptr;
  // A wave still at its first level scans for its marker units.
  const ChunkedArray<std::int32_t>& nearUnits = forward ? ends_.starts : ends_.goals;
  const UnitSet& nearSet = forward ? ends_.startSet : ends_.goalSet;
  // A frontier of a few units is compared with them instead of filtered.
  std::array<std::int32_t, kFewUnits> few;
  const std::size_t fewCount = fewUnits(wave, &few);
  if (fewCount == 0) {
    if (atFirstLevel(wave)) {
      fillFilter(nearUnits, nearSet, keys_.size(), kScanFilterBits, &near);
    } else {
      fillFilter(forward ? front_ : back_, keys_.size(), kScanFilterBits, &near);
    }
  }
  if (first) {
    const std::uint64_t picks =
        kFirstProbesPerUnit * (ends_.startSet.size() + ends_.goalSet.size());
    fillFilter(forward ? ends_.goals : ends_.starts, forward ? ends_.goalSet : ends_.startSet,
               picks, kScanFilterBits, &far);
    // A frontier of a few units is compared exactly: no false hits.
    if (fewCount == 0) {
      const std::uint64_t falseHits =
          (std::uint64_t{keys_.size()} * nearSet.size()) >> (32 - near.shift());
      if (falseHits > nearSet.size()) {
        fillFilter(nearUnits, nearSet, picks, kScanFilterBits, &kept->again.emplace(), 1);
      }
    }
  }
  const std::size_t touchedBefore = touched();
  const std::size_t otherFrontier = forward ? backCount() : frontCount();
  std::uint64_t probes = 0;
  std::size_t scanned = 0;
  // The places of the arcs picked in a block.
  std::array<std::uint32_t, kScanBlock> picked;
  const KeyStream stream = keyStreamFor(keys_.size(), false);
  for (std::size_t c = 0, chunks = keys_.chunkCount(); c < chunks && !full_; ++c) {
    const auto chunk = keys_.chunk(c);
    const auto start = static_cast<std::uint32_t>(keys_.chunkStart(c));
    for (std::size_t begin = 0; begin < chunk.size() && !full_; begin += kScanBlock) {
      const LinkKey* const key = chunk.data() + begin;
      const std::size_t n = std::min(kScanBlock, chunk.size() - begin);
      scanned += n;
      const std::size_t count =
          fewCount != 0
              ? pickArcsAmong(key, n, few.data(), fewCount, !forward, picked.data(), stream)
              : pickArcs(key, n, near, !forward, picked.data(), stream);
      probes += count;
      const std::uint32_t place = start + static_cast<std::uint32_t>(begin);
      for (std::size_t m = 0; m < count; ++m) {
        take(wave, arcAt(key, place, picked[m]), far, kept);
      }
      // A first level many times the other wave's (one start with a great
      // many links out, a goal with a great many in), and large enough that
      // entering it costs more than a pass: the wave is held at its marker
      // units before any unit enters, and the other wave's passes go to
      // meet it. The other wave's first pass finds the direct arcs this one
      // has not read. (The kept arcs include the few false hits of both
      // filters: on a full host, a dozen for one start unit.)
      if (kept != nullptr && directArc_ == kNoId && !held_ &&
          kept->arcs.size() > kImbalance * otherFrontier &&
          kTouchCost * kept->arcs.size() > keys_.size()) {
        held_ = wave;
        heldLevel_ = kept->arcs.size();
        spent_ += scanned;
        return true;
      }
      // Past the room left in the table the kept arcs are followed and the
      // pass goes on as any other, so that the table's limit gives it up
      // early. A direct arc found ends the keeping: the list no longer
      // grows.
      if (kept != nullptr && directArc_ == kNoId && kept->arcs.size() > roomLeft()) {
        followKept(wave, kept);
        kept = nullptr;
      }
    }
  }
  if (kept != nullptr) {
    if (directArc_ != kNoId) return true;
    followKept(wave, kept);
  }
  return finishPass(wave, scanned, probes, touchedBefore);
}

// Level 2 holds the heads of arcs from start units, and none of those is a
// start unit when it is a goal (level 1 would have met). The found unit is
// the smallest goal there, reached by the last such arc.
void PassWaves::considerDirect(const Arc& arc) {
  if (!ends_.goalSet.contains(arc.head) || !ends_.startSet.contains(arc.tail)) return;
  if (directArc_ == kNoId || arc.head <= directHead_) {
    directArc_ = arc.link;
    directHead_ = arc.head;
  }
}

std::size_t PassWaves::frontierSize(Wave wave) const {
  return wave == Wave::kForward ? frontCount() : backCount();
}

bool PassWaves::finishPass(Wave wave, std::size_t scanned, std::uint64_t probes,
                           std::size_t touchedBefore) {
  if (full_) {
    // The links read; the probes are bounded by the table's limit, which
    // is a small share of the links.
    spent_ += scanned;
    return false;
  }
  spent_ += keys_.size() + kProbeCost * probes + kTouchCost * (units_.size() - touchedBefore);
  lastProbes_ = probes;
  lastFrontier_ = frontierSize(wave);
  ++passes_;
  if (wave == Wave::kForward) {
    frontBefore_ = frontCount();
    front_ = std::move(nextFront_);
    nextFront_ = ChunkedArray<std::uint32_t>(0, chunkBytes_);
    ++level_;
  } else {
    backBefore_ = backCount();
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
  std::int32_t unit = state_[id].number;
  for (std::uint32_t d = chainUnits; d > 1; --d) {
    result->chain[d - 1] = unit;
    unit = tailOf(keys_[state_[id].lastIn]);
    // A start unit on level 1 need not be in the table.
    if (d > 2) id = idOf(unit);
  }
  result->chain[0] = unit;
  result->outcome = WayOutcome::kFound;
}

// After a pass that advanced `wave` and filled the table: when its new level
// is many times the other wave's frontier (one start with a great many
// links out, a goal with a great many in), starts over with that wave held
// at its first level, so that the other wave alone goes on to meet it.
bool PassWaves::restartHolding(Wave wave) {
  if (held_) return false;  // once a search
  const bool forward = wave == Wave::kForward;
  const std::size_t made = forward ? nextFront_.size() : nextBack_.size();
  const std::size_t other = forward ? backCount() : frontCount();
  if (made <= kImbalance * other) return false;
  held_ = wave;
  heldLevel_ = made;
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
  makeTable(units_.size());
  recordStart_.push(0);
  return true;
}

PassWaves::Frontiers PassWaves::frontiers() const {
  const bool held = held_.has_value();
  const std::size_t frontBefore = frontBefore_ == 0 ? frontCount() : frontBefore_;
  const std::size_t backBefore = backBefore_ == 0 ? backCount() : backBefore_;
  // A held wave's level: the one it was held for.
  const std::size_t heldForward = held_ == Wave::kForward ? heldLevel_ : 0;
  const std::size_t heldBackward = held_ == Wave::kBackward ? heldLevel_ : 0;
  return {frontCount(),
          backCount(),
          frontBefore,
          backBefore,
          level_ > 1 ? front_.size() : heldForward,
          backLevel_ > 0 ? back_.size() : heldBackward,
          passes_,
          held};
}

bool PassWaves::run(WaySearchResult* result) {
  if (firstPassCost(keys_, ends_) > budget_(frontiers())) return false;
  recordStart_.push(0);
  for (;;) {
    if (directArc_ != kNoId) {
      result->chain = {tailOf(keys_[directArc_]), directHead_};
      result->outcome = WayOutcome::kFound;
      return true;
    }
    if (const std::uint32_t chainUnits = meeting()) {
      answer(chainUnits, result);
      return true;
    }
    // A wave that made an empty level has reached all it can.
    if (frontCount() == 0 || backCount() == 0) {
      result->outcome = WayOutcome::kNoWay;
      return true;
    }
    const Wave wave = nextWave();
    if (!affordable(wave)) return false;
    if (!pass(wave) && !restartHolding(wave)) return false;
  }
}

}  // namespace korvo
