#include "search/unit_index.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <new>
#include <utility>

namespace korvo {

std::size_t UnitIndex::bucketsFor(std::size_t units) {
  // Room for `units` with the slots at most two thirds used.
  const std::uint64_t slots = std::uint64_t{units} + units / 2 + 1;
  const std::uint64_t buckets = std::max<std::uint64_t>(kMinBuckets, (slots + kSlots - 1) / kSlots);
  // Ids stay below 2^32 - 1: no more than 2^32 slots, two thirds of them used.
  if (buckets > (std::uint64_t{1} << 32) / kSlots) throw std::bad_alloc();
  return static_cast<std::size_t>(buckets);
}

UnitIndex UnitIndex::hashed(std::size_t expectedUnits, std::size_t chunkBytes) {
  UnitIndex index;
  index.chunkBytes_ = chunkBytes;
  index.rehash(bucketsFor(expectedUnits));
  return index;
}

void UnitIndex::rehash(std::size_t bucketCount) {
  ChunkedArray<Bucket> buckets(bucketCount, chunkBytes_);
  Bucket empty{};
  std::fill(std::begin(empty.ids), std::end(empty.ids), kEmpty);
  buckets.fill(empty);
  const std::size_t had = bucketCount_;
  bucketCount_ = bucketCount;  // home() and next() of the new table
  for (std::size_t b = 0; b < had; ++b) {
    const Bucket& held = buckets_[b];
    for (unsigned slot = 0; slot < kSlots && held.ids[slot] != kEmpty; ++slot) {
      std::size_t to = home(held.units[slot]);
      unsigned at = usedIn(buckets[to]);
      while (at == kSlots) {
        to = next(to);
        at = usedIn(buckets[to]);
      }
      buckets[to].units[at] = held.units[slot];
      buckets[to].ids[at] = held.ids[slot];
    }
  }
  buckets_ = std::move(buckets);
}

}  // namespace korvo
