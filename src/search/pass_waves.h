// PassWaves: the two waves of a path search (see way_search.h), each level
// made by one pass over the link keys, with working data sized by the units
// touched. It answers, or gives up when its budget of passes or of units
// touched would be exceeded, and then the caller groups the arcs.
//
// Example:
//   PassWaves waves(graph.linkKeys(), ends, budget, touchedLimit, chunkBytes);
//   WaySearchResult result;
//   if (waves.run(&result)) return result;  // else group the arcs
#ifndef KORVO_SEARCH_PASS_WAVES_H_
#define KORVO_SEARCH_PASS_WAVES_H_

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "search/link_pick.h"
#include "search/unit_filter.h"
#include "search/unit_index.h"
#include "search/unit_set.h"
#include "search/way_ends.h"
#include "search/way_search.h"
#include "search/way_search_storage.h"

namespace korvo {

// What one pass costs, in link reads: every link is read once, and a link
// that passes the filter costs a probe of the table, a unit entered into the
// table a good deal more. Rough figures from timing passes at 10^4 to 10^6
// links with small and large frontiers.
inline constexpr std::uint64_t kProbeCost = 8;
inline constexpr std::uint64_t kTouchCost = 40;

// The probes of the first pass guessed per marker unit of the side it
// advances, before any pass has measured them.
inline constexpr std::uint64_t kFirstProbesPerUnit = 4;

class PassWaves {
 public:
  // The frontiers' sizes, each one's size before its wave's last step (the
  // same when it made none), the size of the last level each wave made
  // (for a wave held at its seeds, the level it was held for; 0 when none),
  // how many passes ran, and whether a wave is held.
  struct Frontiers {
    std::size_t forward;
    std::size_t backward;
    std::size_t forwardBefore;
    std::size_t backwardBefore;
    std::size_t forwardMade;
    std::size_t backwardMade;
    std::size_t passes;
    bool held;

    // A frontier of at least this many units is a ball that grows, not a
    // chain's step or two.
    static constexpr std::size_t kSomeUnits = 64;

    // Ties count the forward frontier as the thinner.
    bool forwardThinner() const { return forward <= backward; }
    std::size_t thinner() const { return std::min(forward, backward); }
    std::size_t thicker() const { return std::max(forward, backward); }
    // The thicker frontier is still its wave's marker units: the thinner
    // one steps alone.
    bool thickerAtSeeds() const {
      return thinner() < thicker() && (forwardThinner() ? backwardMade : forwardMade) == 0;
    }
    // The thinner frontier grew by at most half in its wave's last step.
    bool settled() const {
      return 2 * thinner() <= 3 * (forwardThinner() ? forwardBefore : backwardBefore);
    }
    // Whether balls that have not met are about to, the thinner frontier
    // growing past a few units: an arc from a frontier of f units lands in
    // a ball of b units with a chance of about b over the units, so
    // frontiers whose product is still below the links (at least half the
    // units) are expected to meet within a pass or two, while ones past it
    // that have not met seldom do soon (the two parts of a NOWAY); and a
    // ball that doubles towards a thicker frontier that is still its marker
    // units (it steps alone) reaches them within a few levels.
    bool meetingNear(std::uint64_t links) const {
      return passes > 0 && !held && thinner() >= kSomeUnits && !settled() &&
             (std::uint64_t{thinner()} * thicker() < links || thickerAtSeeds());
    }
  };

  // What the passes may have spent (in link reads) before the arcs are
  // grouped, given what the frontiers say before each pass.
  using Budget = std::function<std::uint64_t(const Frontiers&)>;

  // What the first pass is guessed to cost (in link reads), before any
  // pass has run.
  static std::uint64_t firstPassCost(const LinkKeys& keys, const WayEnds& ends);

  // `ends`: neither side empty, and no start unit a goal (findWayWith
  // answers that on level 1).
  PassWaves(const LinkKeys& keys, const WayEnds& ends, Budget budget, std::size_t touchedLimit,
            std::size_t chunkBytes);

  // The answer, when the passes find it within their budget: true and
  // `*result` set (found or NOWAY). False: group the arcs instead.
  bool run(WaySearchResult* result);

  // The frontiers now: what the budget is asked with before each pass, and
  // after run() gave up what the grouping is chosen by.
  Frontiers frontiers() const;

 private:
  // The wave a pass advances: one only, the one with the smaller frontier.
  // A pass that tested both ends of each arc would read two filters, which
  // no longer share the first-level cache: over 10^7 links it costs more
  // than two passes of one filter each, and the smaller frontier alone
  // touches fewer units.
  enum class Wave { kForward, kBackward };

  // The id of `unit`, entered with no levels if it has none; false when the
  // table would pass its limit.
  bool enter(std::int32_t unit, std::uint32_t* id);
  std::uint32_t idOf(std::int32_t unit) const { return units_.idOf(unit); }
  // Makes the table, for about `expected` units within the limit.
  void makeTable(std::size_t expected);
  // The units in the table, and those that may still enter it.
  std::size_t touched() const;
  std::size_t roomLeft() const;
  bool pass(Wave wave);
  // The units of the frontier of `wave` into `*units` when there are at
  // most kFewUnits of them (a pass then compares with them); else 0.
  std::size_t fewUnits(Wave wave, std::array<std::int32_t, kFewUnits>* units) const;
  // A filter of the numbers of the frontier units `ids`, for about `tests`
  // tests, by hash `hash` (see UnitFilter::reset).
  void fillFilter(const ChunkedArray<std::uint32_t>& ids, std::uint64_t tests,
                  std::uint64_t maxBits, UnitFilter* filter, unsigned hash = 0) const;
  // The same of the marker units `units` (`set` their distinct ones), for
  // the first pass, which may end before they are in the table.
  static void fillFilter(const ChunkedArray<std::int32_t>& units, const UnitSet& set,
                         std::uint64_t tests, std::uint64_t maxBits, UnitFilter* filter,
                         unsigned hash = 0);
  bool finishPass(Wave wave, std::size_t scanned, std::uint64_t probes, std::size_t touchedBefore);
  std::size_t frontierSize(Wave wave) const;
  // Whether `wave` is at its first level, whose frontier is its marker
  // units (see front_).
  bool atFirstLevel(Wave wave) const {
    return wave == Wave::kForward ? level_ == 1 : backLevel_ == 0;
  }
  // The frontiers' sizes: all marker units while a wave is at its first
  // level (see front_).
  std::size_t frontCount() const { return level_ == 1 ? ends_.startSet.size() : front_.size(); }
  std::size_t backCount() const { return backLevel_ == 0 ? ends_.goalSet.size() : back_.size(); }
  // Whether `unit` is on the forward frontier, or on the backward one.
  bool onFront(std::int32_t unit) const;
  bool onBack(std::int32_t unit) const;
  // The arc `link` from the forward frontier into `head`, or from `tail`
  // into the backward frontier at `head`: its unit on the next level if it
  // has none.
  void reachForward(std::int32_t head, std::uint32_t link);
  void reachBackward(std::int32_t tail, std::int32_t head, std::uint32_t link);
  // An arc picked by a pass, with its ends.
  struct Arc {
    std::int32_t tail;
    std::int32_t head;
    std::uint32_t link;
  };
  static Arc arcAt(const LinkKey* block, std::uint32_t blockPlace, std::uint32_t i);
  // Keeps `arc` as the one that reaches the found unit on level 2 if it
  // joins a start unit to a goal unit and beats the one kept.
  void considerDirect(const Arc& arc);
  // The first pass's kept arcs and the filter that chooses them.
  struct Kept;
  // An arc picked by a pass of `wave` (from the forward frontier, or into
  // the backward one): its far end on the wave's next level if it has none.
  void follow(Wave wave, const Arc& arc);
  // The same at once, or the arc kept when `kept` is given (the first pass,
  // whose filter of the other side's marker units, `farSide`, then tests
  // the far end for a direct arc).
  void take(Wave wave, const Arc& arc, const UnitFilter& farSide, Kept* kept);
  void followKept(Wave wave, Kept* kept);
  std::uint32_t meeting() const;
  Wave nextWave() const;
  bool affordable(Wave wave) const;
  bool restartHolding(Wave wave);
  void answer(std::uint32_t chainUnits, WaySearchResult* result);
  void sweep(std::uint32_t chainUnits, ChunkedArray<std::uint32_t>* level);

  const LinkKeys& keys_;
  const WayEnds& ends_;
  Budget budget_;
  std::size_t touchedLimit_;
  std::size_t chunkBytes_;
  bool full_ = false;          // the table reached its limit during the last pass
  std::optional<Wave> held_;   // a wave held at its first level, once a search
  std::size_t heldLevel_ = 0;  // the size of the level it was held for, at least

  // Per unit touched, by id: its number, its forward level (0: none), its
  // backward level plus one (0: none) and the link that gave it its
  // forward level (the walk back's choice).
  struct UnitState {
    std::int32_t number;
    std::uint32_t forward;
    std::uint32_t backward;
    std::uint32_t lastIn;
  };
  UnitIndex units_;
  ChunkedArray<UnitState> state_;

  // The start and the goal units (ends_'s sets) are the waves' first
  // levels, and a marker unit enters the table only when a wave reaches it
  // (it then gets its first level there): a wave from 1000 start units
  // towards a goal many levels away never enters them, and the first pass
  // tests the ends of an arc against them before any unit enters.
  bool tableMade_ = false;

  // The frontiers: ids on forward level level_ and on backward level
  // backLevel_, and the levels being made. A wave's first level is not
  // listed: it is its marker units. The waves meet on the frontier a pass
  // makes, whose units enter with the other wave's first level if theirs.
  ChunkedArray<std::uint32_t> front_;
  ChunkedArray<std::uint32_t> back_;
  ChunkedArray<std::uint32_t> nextFront_;
  ChunkedArray<std::uint32_t> nextBack_;
  std::uint32_t level_ = 1;
  std::uint32_t backLevel_ = 0;

  // The arc from a start unit that reaches the found unit on level 2, when
  // the first pass found one, and that unit.
  std::uint32_t directArc_ = kNoId;
  std::int32_t directHead_ = 0;

  // The arcs recorded while making backward level j + 1 are the links
  // arcs_[recordStart_[j] .. recordStart_[j + 1]).
  ChunkedArray<std::uint32_t> arcs_;
  ChunkedArray<std::uint32_t> recordStart_;

  // What the passes have cost so far, and what the last one probed.
  std::uint64_t spent_ = 0;
  std::uint64_t lastProbes_ = 0;
  std::uint64_t lastFrontier_ = 0;
  std::size_t passes_ = 0;
  std::size_t frontBefore_ = 0;
  std::size_t backBefore_ = 0;
};

}  // namespace korvo

#endif  // KORVO_SEARCH_PASS_WAVES_H_
