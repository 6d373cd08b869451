// findWay: the shortest chain along the arrows of links from a unit carrying
// a marker with the start value to one carrying a marker with the goal value.
//
// The answer is exactly that of the level-by-level wave: the found unit is
// the smallest goal unit on the lowest level that holds one, and walking
// back, each unit's predecessor comes from the LAST link in link order that
// leads into it from one level lower. Negative unit numbers are ordinary
// units. All working data lives for one call, in chunks of at most
// kDefaultChunkBytes (see way_search_storage.h); the graph is only read.
#ifndef KORVO_SEARCH_WAY_SEARCH_H_
#define KORVO_SEARCH_WAY_SEARCH_H_

#include <cstddef>
#include <cstdint>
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

// Throws std::bad_alloc; the graph is never changed.
WaySearchResult findWay(const Graph& graph, std::string_view startValue,
                        std::string_view goalValue);

// The same with working arrays in chunks of at most `chunkBytes` bytes, so
// that tests can make the chunk edges fall anywhere.
WaySearchResult findWayInChunks(const Graph& graph, std::string_view startValue,
                                std::string_view goalValue, std::size_t chunkBytes);

}  // namespace korvo

#endif  // KORVO_SEARCH_WAY_SEARCH_H_
