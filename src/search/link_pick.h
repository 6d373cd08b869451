// pickArcs: the inner loop of every pass over the link keys. Of keys[0, n)
// it picks the arcs (links with one arrow between two units, see arcOf)
// whose tail, or whose head, may be in a unit filter (or is one of a few
// units, pickArcsAmong): their places i, in increasing order. The few arcs
// picked are then looked at in full by the caller.
//
// Where the processor has 512-bit integer vectors (checked once, at the
// first call), sixteen links are taken at a time, and where it has 256-bit
// ones, eight: their ends told apart and hashed side by side and the filter
// read by a gather, with no branch until an arc is picked. Elsewhere, and
// for the last few keys of a block, a portable loop does the same one link
// at a time. All pick exactly the same places.
//
// Example:
//   std::array<std::uint32_t, 256> fromFrontier;
//   const std::size_t picks = pickArcs(block, n, tails, false, fromFrontier.data());
//   for (std::size_t m = 0; m < picks; ++m) follow(block[fromFrontier[m]]);
#ifndef KORVO_SEARCH_LINK_PICK_H_
#define KORVO_SEARCH_LINK_PICK_H_

#include <cstddef>
#include <cstdint>

#include "graph/net_link.h"
#include "search/unit_filter.h"

namespace korvo {

// How a pass reads the blocks of keys it hands to the loops below: from the
// caches, or streamed from memory, the blocks in link order or from the
// last one back. Streamed, the wide loops ask for the keys some 4 KiB ahead
// of the block (the processor's own prefetching runs too short a way ahead
// of a loop this quick: 0.87x for a pass over 10^7 links), which within
// the caches would only cost instructions.
enum class KeyStream { kCached, kForward, kBackward };

// The stream for a pass over `keyCount` keys: streamed beyond a
// second-level cache's worth (1 MiB).
KeyStream keyStreamFor(std::size_t keyCount, bool backward);

// The loops that go over the keys: a link at a time (any processor), eight
// at a time with 256-bit vectors, sixteen with 512-bit ones. With sixteen
// a gather reads twice the lanes and the picks are written by one masked
// store, with no loop over them: a pass over 10^4 to 10^7 links with a
// filter takes 0.78x-0.89x its time with eight.
enum class PickLoop { kPortable, kEight, kSixteen };

// The widest loop this processor runs.
PickLoop widestPickLoop();

// The arcs whose tail (whose head, when `heads`) `filter` may hold, into
// `picked`, which has room for n places; returns how many.
std::size_t pickArcs(const LinkKey* key, std::size_t n, const UnitFilter& filter, bool heads,
                     std::uint32_t* picked, KeyStream stream = KeyStream::kCached);

// Frontiers of at most this many units are told apart by comparing each
// arc's end with every one of them, not by a filter: exact, and about half
// the cost of the filter's gather (0.43x-0.48x a link, 10^4 to 10^6 links).
inline constexpr std::size_t kFewUnits = 4;

// The arcs whose tail (whose head, when `heads`) is one of units[0,
// unitCount), 1 <= unitCount <= kFewUnits, into `picked` as pickArcs.
std::size_t pickArcsAmong(const LinkKey* key, std::size_t n, const std::int32_t* units,
                          std::size_t unitCount, bool heads, std::uint32_t* picked,
                          KeyStream stream = KeyStream::kCached);

// The bucket of `unit` among 2^(32 - shift) buckets, 1 <= shift <= 31: the
// high bits of a multiplicative hash.
inline constexpr std::uint32_t kBucketMultiplier = 0x9E3779B1u;
inline std::uint32_t bucketOf(std::int32_t unit, unsigned shift) {
  return (static_cast<std::uint32_t>(unit) * kBucketMultiplier) >> shift;
}

// bucketOf one end of each link of keys[0, n) that is an arc (its tail, or
// its head when `heads`), kNoBucket for a link that is no arc. `buckets`
// has room for n. The same loops as pickArcs.
inline constexpr std::uint32_t kNoBucket = 0xFFFFFFFFu;
void arcBuckets(const LinkKey* key, std::size_t n, bool heads, unsigned shift,
                std::uint32_t* buckets, KeyStream stream = KeyStream::kCached);

// The same by `loop` (no wider than widestPickLoop()), so that tests can
// hold every loop against the others.
std::size_t pickArcsWith(PickLoop loop, const LinkKey* key, std::size_t n, const UnitFilter& filter,
                         bool heads, std::uint32_t* picked, KeyStream stream = KeyStream::kCached);
std::size_t pickArcsAmongWith(PickLoop loop, const LinkKey* key, std::size_t n,
                              const std::int32_t* units, std::size_t unitCount, bool heads,
                              std::uint32_t* picked, KeyStream stream = KeyStream::kCached);
void arcBucketsWith(PickLoop loop, const LinkKey* key, std::size_t n, bool heads, unsigned shift,
                    std::uint32_t* buckets, KeyStream stream = KeyStream::kCached);

}  // namespace korvo

#endif  // KORVO_SEARCH_LINK_PICK_H_
