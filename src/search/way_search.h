// findWay: the shortest chain along the arrows of links from a unit carrying
// a marker with the start value to one carrying a marker with the goal value.
//
// Terms. An arc is a link with exactly one arrow between two different
// units; it leads from its tail (the end without the arrow) to its head.
// The wave is the level-by-level search from the start units: a start unit
// has level 1, and a unit first reached along an arc from a unit of level i
// has level i + 1, so a unit's level f is the number of units on a shortest
// chain from a start unit to it. The wave stops at the lowest level D that
// holds a goal unit; the found unit is the smallest goal unit (by number) on
// level D. The walk back goes from the found unit to a start unit: from a
// unit w of level d it takes the LAST link in link order that leads into w
// from a unit of level d - 1. Negative unit numbers are ordinary units.
//
// How the answer is had without levelling the whole graph. Two waves grow
// balls: the forward wave from the start units (levels f up to F), the
// backward wave from the goal units against the arrows (b, the number of
// arcs to the nearest goal, up to B). While neither ball is complete and
// they share no unit, F + B < D. So they first share units once F + B >= D,
// and then D is the least f + b over the shared units. A unit x lies on a
// shortest chain iff f(x) + b(x) = D; every shared unit is on one, and so is
// every unit of level F that a chain passes (its b = D - F <= B is known).
// Also D >= F: the step that made level F found no shared unit before it,
// and each step adds at most one level to each ball.
//
// Beyond the forward ball a chain's units have b < B, and each arc of a
// shortest chain x -> y has b(x) = b(y) + 1. While making backward level
// j + 1 the search records every arc x -> y with b(y) = j and b(x) = j + 1
// (with its link's place). From the chain units of level F it then sweeps
// those records forward: y gets f(y) = f(x) + 1 from a chain unit x along a
// recorded arc, which is exact, since f(y) <= f(x) + 1 and b(y) = D - f(x) - 1
// give f(y) + b(y) <= D. The sweep reaches every chain unit beyond the ball,
// the last level of it holds exactly the goals on level D, and the smallest
// of them is the found unit.
//
// The walk back needs, at each chain unit w of level d, the last link into w
// from level d - 1. Every tail x of such a link is on a chain too (f(x) =
// d - 1, b(x) <= b(w) + 1), so inside the ball it is the last link in link
// order that gave w its level in the forward pass (kept then), and beyond it
// the largest link among the recorded arcs into w from chain units of level
// d - 1 (kept by the sweep). No level of a unit off every chain is read.
//
// The argument holds whichever wave each step advances, so the schedule is
// free: each pass advances the wave with the smaller frontier (one that
// tested both ends of each arc would cost more than two that test one), and
// a wave whose new level alone would fill the table of units touched is
// held at its seeds while the other goes on. The first pass looks at the
// arcs it picks before it enters any unit, testing their ends against the
// start and goal units as sets of numbers: level 2 holds the heads of arcs
// from start units, so when such an arc leads into a goal (no start unit is
// a goal, or level 1 would have met) the found unit is the smallest such
// head and its walk back the last such arc into it, and the table of units
// touched is never made.
//
// A wave's first level is its marker units, held once as sets of numbers
// (way_ends.h) and never copied into a table: a unit gets its first levels
// from the sets when it enters one, so a unit the waves share has both
// levels from its entry on, and they first share it on the frontier that
// entered it. A wave that never stepped has no list of its first level;
// where the forward wave never stepped, the chain units of level 1 are the
// start units on the backward wave's last level, and the passes' walk back
// reads its start unit off the last arc.
//
// Levels are made by one pass over the link keys per level while that stays
// cheap (the tail of each arc tested against a filter of the forward
// frontier, or its head against one of the backward frontier, or compared
// with the frontier's units when they are a few, eight or sixteen links at
// a time where the processor allows, and the few picked looked up in a
// hashed table of the units touched; link_pick.h, pass_waves.h). When one
// more pass would cost more than a share of what grouping the arcs costs (a
// cost model that counts the passes' link reads and probes), the arcs are
// grouped once, in one of two ways, and the search goes on in memory from
// the seeds again (grouped_wave.h). While the frontiers say that the balls
// are about to meet (the thinner still growing, and their product below
// the links or the thicker still its marker units), the share is a larger
// one of the levelling that grouping by tail would do instead, which a few
// passes more nearly always save:
//
// - Into buckets by a hash of their tails and of their heads, with both
//   waves by unit number (bucket_waves.h), when the frontiers the passes
//   leave say the balls will meet while small: one frontier many times
//   thinner than the other, or the thinner one past a few units and no
//   longer doubling or the thicker one still its marker units. The same
//   argument, steps of the smaller frontier; the walk back reads the arcs
//   into each chain unit in link order. Balls that outgrow their room give
//   way to:
// - By tail, with dense unit ids, for the forward wave alone, which levels
//   everything up to level D (a long chain, a NOWAY whose balls keep
//   doubling, a wave held at its seeds).
//
// WaySearchSettings can fix the schedule and the grouping for tests. All
// working data lives for one call, in chunks of at most kDefaultChunkBytes
// (see way_search_storage.h); the graph is only read.
#ifndef KORVO_SEARCH_WAY_SEARCH_H_
#define KORVO_SEARCH_WAY_SEARCH_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "graph/graph.h"
#include "search/way_search_storage.h"

namespace korvo {

enum class WayOutcome {
  kNoStart,  // no marker carries the start value
  kNoGoal,   // no marker carries the goal value
  kNoWay,    // no chain leads from a start unit to a goal unit
  kFound,
};

struct WaySearchResult {
  WayOutcome outcome = WayOutcome::kNoWay;
  std::vector<std::int32_t> chain;  // from the start unit to the found unit
};

// How the arcs are grouped when the passes give way: by tail, for the
// forward wave over dense unit ids (any question, its working data bounded
// by the links), or into buckets by a hash of each end, for both waves by
// unit number (fast while their balls stay small; see bucket_waves.h).
enum class Grouping { kByTail, kBuckets };

// How a search makes its levels; the defaults are what findWay uses.
struct WaySearchSettings {
  // The largest block of working data (at least one element a chunk).
  std::size_t chunkBytes = kDefaultChunkBytes;
  // The cost (in link reads, see kProbeCost in pass_waves.h) that the passes
  // may spend before the arcs are grouped; none: the cost model of
  // way_search.cpp. 0 groups at once.
  std::optional<std::uint64_t> passBudget;
  // The most units the passes may touch before the arcs are grouped; none:
  // a share of the links (see way_search.cpp).
  std::optional<std::size_t> touchedLimit;
  // How the arcs are grouped; none: as the frontiers the passes leave
  // suggest (see way_search.cpp), by tail when no pass ran.
  std::optional<Grouping> grouping;
  // The most units the waves over buckets may reach before they give way
  // to the grouping by tail; none: a share of the links.
  std::optional<std::size_t> ballLimit;
  // Whether the grouping by tail ranks its hashed unit numbers from the
  // start (see WaveIndex), rather than only when in order they do not fit
  // in memory.
  bool rankedUnits = false;
};

// Throws std::bad_alloc; the graph is never changed.
WaySearchResult findWay(const Graph& graph, std::string_view startValue,
                        std::string_view goalValue);

// The same with the levels made as `settings` say, so that tests can reach
// either way of making a level and the chunk edges on small graphs.
WaySearchResult findWayWith(const Graph& graph, std::string_view startValue,
                            std::string_view goalValue, const WaySearchSettings& settings);

// findWayWith with only the chunk size set.
WaySearchResult findWayInChunks(const Graph& graph, std::string_view startValue,
                                std::string_view goalValue, std::size_t chunkBytes);

}  // namespace korvo

#endif  // KORVO_SEARCH_WAY_SEARCH_H_
