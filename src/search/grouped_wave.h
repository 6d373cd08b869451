// findWayByGrouping: the path search over grouped arcs, one wave run in
// memory (see way_search.h for the terms): backward (see backward_wave.h)
// when asked and its ball stays small, else forward over the arcs grouped by
// tail. Its working data is about 14 bytes a link at most, whatever the unit
// numbers; the forward wave costs about as much as a few dozen passes over
// the link keys, whatever the answer.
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
