// literalFindWay: the GETWAY search carried out word for word as the wave
// and walk back are defined, kept as the oracle that findWay is checked
// against (and timed against in the benchmarks).
//
// It uses only the graph's own element search: findMarkers for the start and
// goal markers, findLinks(u, no arrow, any, arrow, any) for the links leaving
// u and findLinks(any, no arrow, any, arrow, u) for those entering u. The
// level map is an ordered std::map gone through in ascending unit number,
// one pass per level, meeting the entries added during the pass as well. Its
// cost is O(units reached x links): meant for small graphs only.
//
// Valid only for graphs whose unit numbers are all 0 or greater: a negative
// unit in a findLinks pattern means "any unit", so a negative unit reached by
// the wave would be expanded along every link of the graph.
//
// Example:
//   WaySearchResult r = literalFindWay(graph, "A", "B");
//   if (r.outcome == WayOutcome::kFound) use(r.chain);  // start unit first
#ifndef KORVO_TESTS_WAY_REFERENCE_H_
#define KORVO_TESTS_WAY_REFERENCE_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "graph/graph.h"
#include "search/way_search.h"

namespace korvo::testing {

// The outcome and chain that the literal wave gives on `graph` for markers
// valued `startValue` and `goalValue`. Throws std::logic_error if the walk
// back finds no link from one level lower (only possible with negative
// units), std::bad_alloc when memory runs out.
WaySearchResult literalFindWay(const Graph& graph, std::string_view startValue,
                               std::string_view goalValue);

// A result as one line for comparing and printing: "no start", "no goal",
// "NOWAY" or "found" and the chain's units, each passed through `rename`
// (the numbering a graph was built with, so that two numberings compare).
std::string describeWay(
    const WaySearchResult& way, const std::function<std::int32_t(std::int32_t)>& rename =
                                    [](std::int32_t unit) { return unit; });

// Search settings for tests that reach every way of making levels (see
// WaySearchSettings).
WaySearchSettings waySettings(std::optional<std::uint64_t> budget,
                              std::optional<std::size_t> touched, std::size_t chunkBytes,
                              std::optional<Grouping> grouping = std::nullopt,
                              std::optional<std::size_t> ballLimit = std::nullopt,
                              bool rankedUnits = false);

}  // namespace korvo::testing

#endif  // KORVO_TESTS_WAY_REFERENCE_H_
