// findWayInBuckets: the path search by both waves run in memory over arcs
// bucketed by a hash of their ends (see way_search.h for the terms), for
// questions whose waves meet while their balls are still small beside the
// graph: one goal deep in the graph, whose backward ball up to the start
// units is a few hundred units while the forward ball would be most of the
// graph, or many starts and goals whose balls meet halfway.
//
// The arcs are bucketed once by a hash of their tails and once by a hash of
// their heads, about eight arcs a bucket (by counting and placing, as a
// compressed-row build does), each arc kept as its link's place: no index
// of all the units is made, so the cost and the working data are the same
// whatever the unit numbers (about 9 bytes a link with both sides). The balls are kept by
// unit number in a hashed table; each step advances the wave with the
// smaller frontier, and the answer is read off the balls as the passes do
// (the argument of way_search.h: the backward steps keep the arcs they
// follow, and the chain units beyond the forward ball are marked along
// them), with the walk back's choice at each unit the last tail in link
// order one level lower among the arcs into it.
//
// Example:
//   if (auto answer = findWayInBuckets(keys, ends, ballLimit, chunkBytes)) return *answer;
//   // else the balls outgrew ballLimit units: group the arcs by tail instead
#ifndef KORVO_SEARCH_BUCKET_WAVES_H_
#define KORVO_SEARCH_BUCKET_WAVES_H_

#include <cstddef>
#include <optional>

#include "search/way_ends.h"
#include "search/way_search.h"

namespace korvo {

// What passes before saw of the waves: the size of the last level each
// wave made (0 when it made none). A wave whose level there held more units
// than the balls have room for does not step first: a start with a great
// many links out lets the backward wave go to meet it, as in the passes.
struct StepHint {
  std::size_t forward = 0;
  std::size_t backward = 0;
};

// The answer for start and goal units `ends` (neither empty, no start unit
// a goal), or none when
// the balls reach more than `ballLimit` units first (or the links are too
// many for 32-bit places). Throws std::bad_alloc.
std::optional<WaySearchResult> findWayInBuckets(const LinkKeys& keys, const WayEnds& ends,
                                                const StepHint& hint, std::size_t ballLimit,
                                                std::size_t chunkBytes);

}  // namespace korvo

#endif  // KORVO_SEARCH_BUCKET_WAVES_H_
