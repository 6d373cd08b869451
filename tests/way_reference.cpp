/*
 * Searches a graph breadth-first from the units marked with the start value to one marked with the
 * goal value, and gives the way as a chain of units. The level map joins its two halves: the wave
 * numbers each unit it reaches, and the walk back steps down those numbers from the goal to level
 * 1. Small helpers render a result as one line of text and gather search options into a settings
 * object.
 */
#include "way_reference.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace korvo::testing {
namespace {

// The other end of `link` relative to its unit `unit`.
std::int32_t otherEnd(const NetLink& link, std::int32_t unit) {
  // `unit` must be one of the link's ends: if it isn't the first, it is taken to be the second. A
  // link from a unit to itself gives that unit back.
  return link.unitNumber() == unit ? link.secondUnitNumber() : link.unitNumber();
}

std::vector<const Marker*> markersWithValue(const Graph& graph, std::string_view value) {
  std::vector<const Marker*> found;
  MarkerPattern pattern;
  pattern.value = value;
  graph.findMarkers(pattern, &found);
  return found;
}

}  // namespace

WaySearchResult literalFindWay(const Graph& graph, std::string_view startValue,
                               std::string_view goalValue) {
  WaySearchResult result;

  const std::vector<const Marker*> startMarkers = markersWithValue(graph, startValue);
  // The start is checked before the goal, so when both values are missing the outcome is kNoStart.
  if (startMarkers.empty()) {
    result.outcome = WayOutcome::kNoStart;
    return result;
  }
  std::map<std::int32_t, std::int32_t> levels;
  for (const Marker* marker : startMarkers) levels.emplace(marker->unitNumber(), 1);

  const std::vector<const Marker*> goalMarkers = markersWithValue(graph, goalValue);
  if (goalMarkers.empty()) {
    result.outcome = WayOutcome::kNoGoal;
    return result;
  }
  std::vector<std::int32_t> goals;
  for (const Marker* marker : goalMarkers) goals.push_back(marker->unitNumber());

  // The wave: one pass over the level map per level.
  std::optional<std::int32_t> found;
  std::int32_t level = 1;
  for (;;) {
    bool added = false;
    // Units are visited in ascending number, so of several goals on one level the lowest wins.
    // With a link from 5 to 9, 9 is added at level 2 during the pass for level 1; the same pass
    // then meets it and skips it.
    for (auto entry = levels.begin(); entry != levels.end(); ++entry) {
      if (entry->second != level) continue;
      const std::int32_t unit = entry->first;
      // Tested before the links are followed, so a start unit that also holds the goal value gives
      // a chain of one.
      if (std::find(goals.begin(), goals.end(), unit) != goals.end()) {
        found = unit;
        break;
      }
      std::vector<const NetLink*> leaving;
      graph.findLinks({{unit, EndSlot::kNoArrow, std::nullopt, EndSlot::kArrow}, -1}, &leaving);
      for (const NetLink* link : leaving) {
        // std::map keeps `entry` valid while entries are added.
        if (levels.emplace(otherEnd(*link, unit), level + 1).second) added = true;
      }
    }
    // A pass that adds no unit means the wave has run dry, which also ends the search on graphs
    // with cycles, as a unit keeps its first level.
    if (found || !added) break;
    ++level;
  }
  if (!found) {
    result.outcome = WayOutcome::kNoWay;
    return result;
  }

  // The walk back: the last link in link order from one level lower decides.
  std::int32_t unit = *found;
  std::int32_t depth = levels.at(unit);
  result.chain.push_back(unit);
  while (depth != 1) {
    std::vector<const NetLink*> entering;
    graph.findLinks({{-1, EndSlot::kNoArrow, std::nullopt, EndSlot::kArrow}, unit}, &entering);
    std::optional<std::int32_t> choice;
    for (const NetLink* link : entering) {
      const std::int32_t from = otherEnd(*link, unit);
      auto entry = levels.find(from);
      if (entry != levels.end() && entry->second == depth - 1) choice = from;
    }
    // Each unit above level 1 was entered over a link from one level lower, so this throws only if
    // the two link queries disagree.
    if (!choice) throw std::logic_error("literalFindWay: no link from one level lower");
    unit = *choice;
    --depth;
    result.chain.push_back(unit);
  }
  // The walk collected the goal first: 9, 5, 3 becomes 3, 5, 9.
  std::reverse(result.chain.begin(), result.chain.end());
  result.outcome = WayOutcome::kFound;
  return result;
}

// Only a found way calls `rename`, once per unit in chain order; 3, 5, 9 left unchanged gives
// "found 3 5 9".
std::string describeWay(const WaySearchResult& way,
                        const std::function<std::int32_t(std::int32_t)>& rename) {
  switch (way.outcome) {
    case WayOutcome::kNoStart:
      return "no start";
    case WayOutcome::kNoGoal:
      return "no goal";
    case WayOutcome::kNoWay:
      return "NOWAY";
    case WayOutcome::kFound:
      break;
  }
  std::string text = "found";
  for (std::int32_t unit : way.chain) {
    text += ' ';
    text += std::to_string(rename(unit));
  }
  return text;
}

WaySearchSettings waySettings(std::optional<std::uint64_t> budget,
                              std::optional<std::size_t> touched, std::size_t chunkBytes,
                              std::optional<Grouping> grouping,
                              std::optional<std::size_t> ballLimit, bool rankedUnits) {
  // Values go in as given, unchecked, and an empty optional stays empty.
  WaySearchSettings settings;
  settings.passBudget = budget;
  settings.touchedLimit = touched;
  settings.chunkBytes = chunkBytes;
  settings.grouping = grouping;
  settings.ballLimit = ballLimit;
  settings.rankedUnits = rankedUnits;
  return settings;
}

}  // namespace korvo::testing
