// findWayByGrouping: the path search over the arcs grouped by tail, the wave
// run in memory (see way_search.h for the terms). Its working data is about
// 14 bytes a link at most, whatever the unit numbers; it costs about as much
// as a few dozen passes over the link keys, whatever the answer.
#ifndef KORVO_SEARCH_GROUPED_WAVE_H_
#define KORVO_SEARCH_GROUPED_WAVE_H_

#include <cstddef>

#include "search/way_ends.h"
#include "search/way_search.h"

namespace korvo {

// The answer for start and goal units `ends` (neither empty). Throws
// std::bad_alloc.
WaySearchResult findWayByGrouping(const LinkKeys& keys, const WayEnds& ends,
                                  std::size_t chunkBytes);

}  // namespace korvo

#endif  // KORVO_SEARCH_GROUPED_WAVE_H_
