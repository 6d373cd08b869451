// findWayByGrouping: the path search over grouped arcs, run in memory (see
// way_search.h for the terms): both waves over buckets (see
// bucket_waves.h) when asked and their balls stay small, else the forward
// wave over the arcs grouped by tail. Its working data is about 14 bytes a
// link at most, whatever the unit numbers; the forward wave costs about as
// much as a few dozen passes over the link keys, whatever the answer.
#ifndef KORVO_SEARCH_GROUPED_WAVE_H_
#define KORVO_SEARCH_GROUPED_WAVE_H_

#include <cstddef>

#include "search/bucket_waves.h"
#include "search/way_ends.h"
#include "search/way_search.h"

namespace korvo {

// The answer for start and goal units `ends` (neither empty, and no start
// unit a goal: findWayWith answers that on level 1), with the arcs
// grouped as `grouping` says (waves over buckets, with what the passes saw
// in `hint`, that reach more than `ballLimit` units give way to the
// grouping by tail), its hashed unit numbers ranked from the start when
// `ranked` (see WaveIndex; otherwise only when in order they do not fit).
// Throws std::bad_alloc.
WaySearchResult findWayByGrouping(const LinkKeys& keys, const WayEnds& ends, Grouping grouping,
                                  const StepHint& hint, std::size_t ballLimit, bool ranked,
                                  std::size_t chunkBytes);

}  // namespace korvo

#endif  // KORVO_SEARCH_GROUPED_WAVE_H_
