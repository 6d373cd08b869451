// ArcBuckets: the arcs of a graph bucketed by a hash of their tails or of
// their heads, for looking up the arcs leaving or entering a unit by its
// number with no index of all the units (the same cost whatever the unit
// numbers). Each side is made when first needed, by counting and placing
// (one pass over the link keys each, backwards for the placing so that
// every bucket keeps link order); each arc is kept as its link's place, and
// a lookup reads the keys of its bucket again. 4 bytes an arc and half a
// byte a link a side, not 8 and more: fresh memory costs a page fault per
// 4 KiB the first time it is touched, which on a large graph weighs more
// than the lookups.
//
// Example:
//   ArcBuckets arcs(graph.linkKeys(), chunkBytes);
//   arcs.prepare<ArcBuckets::ArcEnd::kHead>();
//   arcs.forEachInto(unit, [&](std::int32_t tail) { ... });  // in link order
#ifndef KORVO_SEARCH_ARC_BUCKETS_H_
#define KORVO_SEARCH_ARC_BUCKETS_H_

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "search/link_pick.h"
#include "search/way_ends.h"
#include "search/way_search_storage.h"

namespace korvo {

class ArcBuckets {
 public:
  // About this many arcs share a bucket: a unit's arcs are found by reading
  // its bucket, and each bucket table costs half a byte a link (with four a
  // bucket, both sides and a ball of the waves at its limit would pass 14
  // bytes a link).
  static constexpr std::size_t kArcsPerBucket = 8;

  ArcBuckets(const LinkKeys& keys, std::size_t chunkBytes) : keys_(keys), chunkBytes_(chunkBytes) {
    const std::size_t want = std::max<std::size_t>(keys.size() / kArcsPerBucket, 16);
    const auto bits = static_cast<unsigned>(std::min<std::size_t>(std::bit_width(want - 1), 31));
    shift_ = 32 - bits;
  }

  enum class ArcEnd { kTail, kHead };

  template <ArcEnd kEnd>
  bool built() const {
    return sideOf<kEnd>().built;
  }

  // Makes the side of `kEnd` if it is not made yet.
  template <ArcEnd kEnd>
  void prepare() {
    Side& side = sideOf<kEnd>();
    if (!side.built) build<kEnd>(&side);
  }

  // The three reads of a bucket scan, each asked for ahead of its use: a
  // frontier's units have their buckets anywhere, and each arc's key lies
  // anywhere in the link keys. Call in this order, some units apart, after
  // prepare().
  template <ArcEnd kEnd>
  KORVO_PREFETCH_INLINE void prefetchEnds(std::int32_t unit) const {
    prefetch(&sideOf<kEnd>().ends[bucketOf(unit, shift_)]);
  }
  template <ArcEnd kEnd>
  KORVO_PREFETCH_INLINE void prefetchLinks(std::int32_t unit) const {
    const Side& side = sideOf<kEnd>();
    const std::uint32_t e = side.ends[bucketOf(unit, shift_)];
    if (e < side.links.size()) prefetch(&side.links[e]);
  }
  template <ArcEnd kEnd>
  KORVO_PREFETCH_INLINE void prefetchKeys(std::int32_t unit) const {
    const Side& side = sideOf<kEnd>();
    const std::size_t b = bucketOf(unit, shift_);
    for (std::uint32_t e = side.ends[b], stop = side.ends[b + 1]; e != stop; ++e) {
      prefetch(&keys_[side.links[e]]);
    }
  }

  // Calls `visit(head)` for each arc leaving `tail`, in link order; after
  // prepare<kTail>().
  template <typename Visit>
  void forEachFrom(std::int32_t tail, Visit visit) const {
    forEachIn(byTail_, tail, [&](std::int32_t from, std::int32_t to) {
      if (from == tail) visit(to);
    });
  }

  // Calls `visit(tail)` for each arc entering `head`, in link order; after
  // prepare<kHead>().
  template <typename Visit>
  void forEachInto(std::int32_t head, Visit visit) const {
    forEachIn(byHead_, head, [&](std::int32_t from, std::int32_t to) {
      if (to == head) visit(from);
    });
  }

 private:
  // After the build, bucket b's arcs are links[ends[b] .. ends[b + 1]).
  struct Side {
    bool built = false;
    ChunkedArray<std::uint32_t> ends;
    ChunkedArray<std::uint32_t> links;
  };

  template <ArcEnd kEnd>
  Side& sideOf() {
    return kEnd == ArcEnd::kTail ? byTail_ : byHead_;
  }
  template <ArcEnd kEnd>
  const Side& sideOf() const {
    return kEnd == ArcEnd::kTail ? byTail_ : byHead_;
  }

  template <ArcEnd kEnd>
  static std::int32_t endOf(std::int32_t tail, std::int32_t head) {
    return kEnd == ArcEnd::kTail ? tail : head;
  }

  // Counts the arcs of each bucket, sums the counts into bucket ends, and
  // places the arcs backwards, so that each bucket fills from its end in
  // link order and its end moves to its start. The buckets of a block of
  // links are worked out together first (see arcBuckets). Arrays of one
  // chunk (up to 2^18 arcs) are written through plain pointers:
  // the chunked addressing costs a load and two operations an access, about
  // a seventh of the waves over buckets on a small graph.
  template <ArcEnd kEnd>
  void build(Side* side) {
    const std::size_t buckets = std::size_t{1} << (32 - shift_);
    side->ends.reset(buckets + 1, chunkBytes_);
    side->ends.zero();
    const bool flat = side->ends.chunkCount() == 1;
    const std::size_t arcCount =
        flat ? count<kEnd>(side->ends.chunk(0), buckets) : count<kEnd>(side->ends.view(), buckets);
    side->links.reset(arcCount, chunkBytes_);
    if (flat && side->links.chunkCount() == 1) {
      place<kEnd>(side->ends.chunk(0), side->links.chunk(0));
    } else {
      place<kEnd>(side->ends.view(), side->links.view());
    }
    side->built = true;
  }

  static constexpr std::size_t kBuildBlock = 256;

  // The counts of arcs per bucket in ends[0 .. buckets), summed into the
  // ends of the buckets; returns the arcs counted.
  template <ArcEnd kEnd, typename Ends>
  std::size_t count(Ends ends, std::size_t buckets) const {
    std::array<std::uint32_t, kBuildBlock> block;
    const KeyStream stream = keyStreamFor(keys_.size(), false);
    std::size_t arcCount = 0;
    for (std::size_t c = 0, chunks = keys_.chunkCount(); c < chunks; ++c) {
      const auto chunk = keys_.chunk(c);
      for (std::size_t begin = 0; begin < chunk.size(); begin += kBuildBlock) {
        const std::size_t n = std::min(kBuildBlock, chunk.size() - begin);
        arcBuckets(chunk.data() + begin, n, kEnd == ArcEnd::kHead, shift_, block.data(), stream);
        for (std::size_t i = 0; i < n; ++i) {
          if (block[i] == kNoBucket) continue;
          ++ends[block[i]];
          ++arcCount;
        }
      }
    }
    std::uint32_t sum = 0;
    for (std::size_t b = 0; b <= buckets; ++b) {
      sum += ends[b];
      ends[b] = sum;
    }
    return arcCount;
  }

  // Each arc's link place into its bucket, from the last link backwards.
  template <ArcEnd kEnd, typename Ends, typename Links>
  void place(Ends ends, Links links) const {
    std::array<std::uint32_t, kBuildBlock> block;
    const KeyStream stream = keyStreamFor(keys_.size(), true);
    for (std::size_t c = keys_.chunkCount(); c-- > 0;) {
      const auto chunk = keys_.chunk(c);
      const auto first = static_cast<std::uint32_t>(keys_.chunkStart(c));
      for (std::size_t end = chunk.size(); end > 0;) {
        const std::size_t begin = end > kBuildBlock ? end - kBuildBlock : 0;
        arcBuckets(chunk.data() + begin, end - begin, kEnd == ArcEnd::kHead, shift_, block.data(),
                   stream);
        for (std::size_t i = end - begin; i-- > 0;) {
          if (block[i] == kNoBucket) continue;
          links[--ends[block[i]]] = first + static_cast<std::uint32_t>(begin + i);
        }
        end = begin;
      }
    }
  }

  // Calls `visit(tail, head)` for each arc in the bucket of `unit` on `side`.
  template <typename Visit>
  void forEachIn(const Side& side, std::int32_t unit, Visit visit) const {
    const std::size_t b = bucketOf(unit, shift_);
    for (std::uint32_t e = side.ends[b], stop = side.ends[b + 1]; e != stop; ++e) {
      std::int32_t tail = 0;
      std::int32_t head = 0;
      arcOf(keys_[side.links[e]], &tail, &head);
      visit(tail, head);
    }
  }

  const LinkKeys& keys_;
  std::size_t chunkBytes_;
  unsigned shift_ = 28;
  Side byTail_;
  Side byHead_;
};

}  // namespace korvo

#endif  // KORVO_SEARCH_ARC_BUCKETS_H_
