// findWayByGrouping: the path search over grouped arcs, one wave run in
// memory (see way_search.h for the terms): forward over the arcs grouped by
// tail, or backward over those grouped by head when the goal side is the
// thinner. Its working data is about 14 bytes a link at most, whatever the
// unit numbers; it costs about as much as a few passes over the link keys
// (backward) or a few dozen (forward).
#ifndef KORVO_SEARCH_GROUPED_WAVE_H_
#define KORVO_SEARCH_GROUPED_WAVE_H_

#include <cstddef>

#include "search/way_ends.h"
#include "search/way_search.h"

namespace korvo {

// The answer for start and goal units `ends` (neither empty), by the wave
// of `side` (a backward wave that reaches more than `ballLimit` units gives
// way to the forward one). Throws std::bad_alloc.
WaySearchResult findWayByGrouping(const LinkKeys& keys, const WayEnds& ends, WaveSide side,
                                  std::size_t ballLimit, std::size_t chunkBytes);

}  // namespace korvo

#endif  // KORVO_SEARCH_GROUPED_WAVE_H_
