// The path search: the start and goal units collected once, then the two
// waves by passes over the link keys while they stay cheap, and the wave
// over grouped arcs when they would not.
#include "search/way_search.h"

#include <algorithm>

#include "search/bucket_waves.h"
#include "search/grouped_wave.h"
#include "search/pass_waves.h"
#include "search/way_ends.h"

namespace korvo {
namespace {

// What grouping the arcs and running the wave in memory costs, in link
// reads per link (see kProbeCost): timed at 10^6 links, a grouped far search
// takes about as long as 15 to 20 passes with small frontiers.
constexpr std::uint64_t kGroupingCost = 20;

// What the grouping by tail costs where its wave levels much of the graph
// before the answer: timed at 10^4 to 10^7 links, 30 to 45 passes. It is
// what a question whose balls grow towards each other would group into.
constexpr std::uint64_t kLevellingCost = 35;

// The passes may spend this share of a grouping's cost (one in
// kPassShareDivisor): a search that groups in the end then pays at most
// that much more than grouping at once, and nearly every question that two
// or three passes answer is answered before.
constexpr std::uint64_t kPassShareDivisor = 8;

// Balls about to meet may spend a quarter of the levelling they would
// otherwise group into: nearly always they meet within a few passes, and
// balls that keep missing each other soon pass the links with their
// frontiers' product and stop. Timed at 10^6 links against one in eight:
// the two parts of a graph that no link joins, 64 to 300 marker units in
// each, 1.03x-1.09x; a 6- and an 8-unit answer 0.2x (one in eight groups
// them). A ball that steps alone towards 1000 start units: 50 goals five
// levels away over 10^5 links 0.5x-0.6x, 64 goals in a part with no start
// unit 1.14x-1.27x (and 0.8x-0.94x over 10^6 links).
constexpr std::uint64_t kMeetingShareDivisor = 4;

// The units the passes may touch, per link: their table costs about 32
// bytes a unit, so this keeps them near one byte a link, and a pass that
// fills the table (and is given up) costs little beside a grouping.
constexpr std::size_t kLinksPerTouchedUnit = 32;
constexpr std::size_t kTouchedFloor = 16384;

// The units the waves over buckets may reach, per link: each costs about
// 24 bytes (its slot, number and levels), so this keeps them near 3 bytes
// a link beside the buckets' 5 to 10, and the arcs their backward steps
// keep (8 bytes each, half as many as units at most) near half a byte.
constexpr std::size_t kLinksPerBallUnit = 8;
constexpr std::size_t kBallFloor = 1024;

// Waves over buckets pay off when their balls meet while small: when one
// frontier is many times thinner than the other (a goal deep in the
// graph), or when the thinner one has some units and stopped growing
// (balls that meet halfway) or the thicker one has not stepped. Otherwise
// (frontiers of a unit or two, as on a long chain; a thinner frontier that
// still doubles; a wave held at its seeds, one unit with a great many
// links) they would fill their room and give way, so the arcs are grouped
// by tail at once.
constexpr std::size_t kThinnerBy = 8;

Grouping groupingAfter(const PassWaves::Frontiers& frontiers) {
  if (frontiers.held || frontiers.passes == 0) return Grouping::kByTail;
  if (frontiers.thinner() * kThinnerBy <= frontiers.thicker()) return Grouping::kBuckets;
  if (frontiers.thinner() < PassWaves::Frontiers::kSomeUnits) return Grouping::kByTail;
  // The thicker still its marker units: the thinner steps alone, as
  // towards a goal deep in the graph (50 goals five levels from 1000
  // starts over 10^5 links: 0.3x the grouping by tail).
  return frontiers.settled() || frontiers.thickerAtSeeds() ? Grouping::kBuckets : Grouping::kByTail;
}

// The most the passes may have spent before the arcs are grouped, given
// the frontiers before the next pass: a share of what grouping costs, or
// while the balls are about to meet a larger one of what levelling costs.
std::uint64_t passBudget(const PassWaves::Frontiers& frontiers, const LinkKeys& keys,
                         const WayEnds& ends) {
  const std::uint64_t links = keys.size();
  // At least the first pass and one more, so that the near questions
  // never group: grouping by tail starts with a pass of its own.
  const std::uint64_t base =
      std::max<std::uint64_t>(kGroupingCost * links / kPassShareDivisor,
                              PassWaves::firstPassCost(keys, ends) + links + 4096);
  // Balls about to meet would otherwise group by tail and level the graph
  // up to the answer (a 4- to 6-unit answer over 10^6 links: 20-35 ms
  // grouped, 3-6 ms by the passes more).
  if (frontiers.meetingNear(links)) {
    return std::max(base, kLevellingCost * links / kMeetingShareDivisor);
  }
  return base;
}

}  // namespace

WaySearchResult findWayWith(const Graph& graph, std::string_view startValue,
                            std::string_view goalValue, const WaySearchSettings& settings) {
  WaySearchResult result;
  const WayEnds ends(graph, startValue, goalValue, settings.chunkBytes);
  if (ends.starts.size() == 0) {
    result.outcome = WayOutcome::kNoStart;
    return result;
  }
  if (ends.goals.size() == 0) {
    result.outcome = WayOutcome::kNoGoal;
    return result;
  }
  // The waves meet on level 1: every way of searching below may take it
  // that no start unit is a goal.
  if (const auto met = ends.smallestStartGoal()) {
    result.chain = {*met};
    result.outcome = WayOutcome::kFound;
    return result;
  }
  const LinkKeys& keys = graph.linkKeys();
  const std::size_t touchedLimit =
      settings.touchedLimit.value_or(keys.size() / kLinksPerTouchedUnit + kTouchedFloor);
  Grouping grouping = settings.grouping.value_or(Grouping::kByTail);
  StepHint hint;
  // The passes name links by 32-bit places.
  if (settings.passBudget != 0 && keys.size() < kNoId) {
    const auto budget = [&](const PassWaves::Frontiers& frontiers) {
      return settings.passBudget ? *settings.passBudget : passBudget(frontiers, keys, ends);
    };
    PassWaves waves(keys, ends, budget, touchedLimit, settings.chunkBytes);
    if (waves.run(&result)) return result;
    const PassWaves::Frontiers frontiers = waves.frontiers();
    grouping = settings.grouping.value_or(groupingAfter(frontiers));
    hint.forward = frontiers.forwardMade;
    hint.backward = frontiers.backwardMade;
  }
  const std::size_t ballLimit =
      settings.ballLimit.value_or(keys.size() / kLinksPerBallUnit + kBallFloor);
  return findWayByGrouping(keys, ends, grouping, hint, ballLimit, settings.rankedUnits,
                           settings.chunkBytes);
}

WaySearchResult findWayInChunks(const Graph& graph, std::string_view startValue,
                                std::string_view goalValue, std::size_t chunkBytes) {
  WaySearchSettings settings;
  settings.chunkBytes = chunkBytes;
  return findWayWith(graph, startValue, goalValue, settings);
}

WaySearchResult findWay(const Graph& graph, std::string_view startValue,
                        std::string_view goalValue) {
  return findWayWith(graph, startValue, goalValue, WaySearchSettings{});
}

}  // namespace korvo
