// findWayBackward: the path search by one wave from the goal units against
// the arrows (see way_search.h for the terms), for questions whose goal side
// stays thin while the start side grows: one goal deep in the graph, whose
// backward ball up to the start units is a few hundred units while the
// forward ball would be most of the graph.
//
// The arcs are grouped once by a hash of their heads into buckets of a few
// arcs (by counting and placing, as a compressed-row build does), each arc
// kept as its link's place: no index of all the units is made, so the cost
// and the working data are the same whatever the unit numbers (about 5
// bytes a link). The wave's ball is kept by unit number in a hashed table,
// and the chain units and the walk back's choices are found in it (the
// argument of way_search.h with the start units as the forward ball).
//
// Example:
//   if (auto answer = findWayBackward(keys, ends, ballLimit, chunkBytes)) return *answer;
//   // else the ball outgrew ballLimit units: search forward instead
#ifndef KORVO_SEARCH_BACKWARD_WAVE_H_
#define KORVO_SEARCH_BACKWARD_WAVE_H_

#include <cstddef>
#include <optional>

#include "search/way_ends.h"
#include "search/way_search.h"

namespace korvo {

// The answer for start and goal units `ends` (neither empty), or none when
// the wave reaches more than `ballLimit` units first (or the links are too
// many for 32-bit places). Throws std::bad_alloc.
std::optional<WaySearchResult> findWayBackward(const LinkKeys& keys, const WayEnds& ends,
                                               std::size_t ballLimit, std::size_t chunkBytes);

}  // namespace korvo

#endif  // KORVO_SEARCH_BACKWARD_WAVE_H_
