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

  // Beyond this many links (their arcs' places 16 MiB, a last-level
  // cache's worth and more) the builds ask for the counters and the places
  // they write a block or two ahead: out there each write waits for its
  // line from memory (0.55x-0.7x for a side over 10^7 links), while within
  // the caches the extra loops only cost (1.3x-1.6x at 10^4 links).
  static constexpr std::size_t kScatteredLinks = std::size_t{4} << 20;

  // `scatteredLinks`: the threshold above, which tests set lower.
  ArcBuckets(const LinkKeys& keys, std::size_t chunkBytes,
             std::size_t scatteredLinks = kScatteredLinks)
      : keys_(keys),
        chunkBytes_(chunkBytes),
        scatteredLinks_(scatteredLinks),
        shift_(32 - bucketBits(keys.size())) {}

  // The room one side takes over `links` links of which `arcCount` are arcs.
  static std::size_t sideBytes(std::size_t links, std::size_t arcCount) {
    return sizeof(std::uint32_t) * ((std::size_t{1} << bucketBits(links)) + 1 + arcCount);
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

  static unsigned bucketBits(std::size_t links) {
    const std::size_t want = std::max<std::size_t>(links / kArcsPerBucket, 16);
    return static_cast<unsigned>(std::min<std::size_t>(std::bit_width(want - 1), 31));
  }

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
    if (keys_.size() > scatteredLinks_) {
      buildAs<kEnd, true>(side);
    } else {
      buildAs<kEnd, false>(side);
    }
  }

  template <ArcEnd kEnd, bool kAhead>
  void buildAs(Side* side) {
    const std::size_t buckets = std::size_t{1} << (32 - shift_);
    side->ends.reset(buckets + 1, chunkBytes_);
    side->ends.zero();
    const bool flat = side->ends.chunkCount() == 1;
    const std::size_t arcCount = flat ? count<kEnd, kAhead>(side->ends.chunk(0), buckets)
                                      : count<kEnd, kAhead>(side->ends.view(), buckets);
    side->links.reset(arcCount, chunkBytes_);
    if (flat && side->links.chunkCount() == 1) {
      place<kEnd, kAhead>(side->ends.chunk(0), side->links.chunk(0));
    } else {
      place<kEnd, kAhead>(side->ends.view(), side->links.view());
    }
    side->built = true;
  }

  // Links worked out at a time: with the places asked for a block ahead,
  // 128 keeps more of them in flight than 256 or 512 (0.93x and 0.89x over
  // 10^7 links) and costs the same within the caches.
  static constexpr std::size_t kBuildBlock = 128;

  // A block of links and the buckets of its arcs (kNoBucket for the rest).
  struct BucketBlock {
    std::array<std::uint32_t, kBuildBlock> bucket;
    std::uint32_t first;  // the place of its first link
    std::uint32_t size;
  };

  // Hands each block of links, in link order or from the last block back,
  // to `use`, and each block kLag - k steps before that to `ahead(block,
  // k)`, k = 0 .. kLag - 1, so that what `use` reads and writes can be asked
  // for ahead of it.
  template <ArcEnd kEnd, bool kBackward, std::size_t kLag, typename Ahead, typename Use>
  KORVO_PREFETCH_INLINE void forEachBlock(Ahead ahead, Use use) const {
    std::array<BucketBlock, kLag + 1> ring;
    const KeyStream stream = keyStreamFor(keys_.size(), kBackward);
    for (std::size_t k = 0, chunks = keys_.chunkCount(); k < chunks; ++k) {
      const std::size_t c = kBackward ? chunks - 1 - k : k;
      const auto chunk = keys_.chunk(c);
      const std::size_t blocks = (chunk.size() + kBuildBlock - 1) / kBuildBlock;
      for (std::size_t step = 0; step < blocks + kLag; ++step) {
        if (step < blocks) {
          // Blocks from the chunk's end back start at its end less whole
          // blocks, so the first block of the chunk is the short one.
          const std::size_t end = kBackward ? chunk.size() - step * kBuildBlock
                                            : std::min(chunk.size(), (step + 1) * kBuildBlock);
          const std::size_t begin =
              kBackward ? (end > kBuildBlock ? end - kBuildBlock : 0) : step * kBuildBlock;
          BucketBlock& block = ring[step % (kLag + 1)];
          block.first = static_cast<std::uint32_t>(keys_.chunkStart(c) + begin);
          block.size = static_cast<std::uint32_t>(end - begin);
          arcBuckets(chunk.data() + begin, end - begin, kEnd == ArcEnd::kHead, shift_,
                     block.bucket.data(), stream);
        }
        for (std::size_t lag = 0; lag < kLag; ++lag) {
          if (step >= lag && step - lag < blocks) ahead(ring[(step - lag) % (kLag + 1)], lag);
        }
        if (step >= kLag) use(ring[(step - kLag) % (kLag + 1)]);
      }
    }
  }

  // The counts of arcs per bucket in ends[0 .. buckets), summed into the
  // ends of the buckets; returns the arcs counted. With kAhead each block's
  // counters are asked for while the block before it is counted.
  template <ArcEnd kEnd, bool kAhead, typename Ends>
  std::size_t count(Ends ends, std::size_t buckets) const {
    std::size_t arcCount = 0;
    forEachBlock<kEnd, false, kAhead ? 1 : 0>(
        [&](const BucketBlock& block, std::size_t) KORVO_PREFETCH_INLINE {
          for (std::uint32_t i = 0; i < block.size; ++i) {
            if (block.bucket[i] != kNoBucket) prefetch(&ends[block.bucket[i]], true);
          }
        },
        [&](const BucketBlock& block) {
          // In locals: a store through `ends` might otherwise alias them.
          const std::uint32_t* const bucket = block.bucket.data();
          std::size_t arcs = 0;
          for (std::uint32_t i = 0, n = block.size; i < n; ++i) {
            if (bucket[i] == kNoBucket) continue;
            ++ends[bucket[i]];
            ++arcs;
          }
          arcCount += arcs;
        });
    std::uint32_t sum = 0;
    for (std::size_t b = 0; b <= buckets; ++b) {
      sum += ends[b];
      ends[b] = sum;
    }
    return arcCount;
  }

  // Each arc's link place into its bucket, from the last link backwards.
  // With kAhead a block's bucket ends are asked for two blocks before it is
  // placed and the places it writes one block before (the ends read then
  // are off by the arcs placed in between, within a line or two).
  template <ArcEnd kEnd, bool kAhead, typename Ends, typename Links>
  void place(Ends ends, Links links) const {
    forEachBlock<kEnd, true, kAhead ? 2 : 0>(
        [&](const BucketBlock& block, std::size_t lag) KORVO_PREFETCH_INLINE {
          for (std::uint32_t i = 0; i < block.size; ++i) {
            const std::uint32_t b = block.bucket[i];
            if (b == kNoBucket) continue;
            if (lag == 0) {
              prefetch(&ends[b]);
            } else {
              prefetch(&links[ends[b] - 1], true);
            }
          }
        },
        [&](const BucketBlock& block) {
          const std::uint32_t* const bucket = block.bucket.data();
          const std::uint32_t first = block.first;
          for (std::uint32_t i = block.size; i-- > 0;) {
            if (bucket[i] == kNoBucket) continue;
            links[--ends[bucket[i]]] = first + i;
          }
        });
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
  std::size_t scatteredLinks_;
  unsigned shift_ = 28;
  Side byTail_;
  Side byHead_;
};

}  // namespace korvo

#endif  // KORVO_SEARCH_ARC_BUCKETS_H_
