// UnitIndex: dense ids for the unit numbers that one path search touches, so
// that its per-unit working data can live in plain (chunked) arrays: an
// open-addressing table of (number, id) slots, ids handed out in order of
// insertion. Ids follow no unit order; callers that need the smallest unit
// compare unit numbers. The slots are kept in chunks (see ChunkedArray).
//
// The slots come eight to a bucket of one cache line, probed bucket by
// bucket: a lookup compares its home bucket's eight numbers at once and
// nearly always ends there, where probing slot by slot ends at a varying
// slot and the processor guesses wrong about a third of the time (a lookup
// took 2x-4x as long, the table in the caches or not). A bucket fills
// from its first slot and nothing is ever taken out, so its used slots come
// first and a full bucket's number may have moved on only to later ones.
//
// Example:
//   UnitIndex spread = UnitIndex::hashed(2, chunkBytes);
//   spread.insert(kMax);  // 0
//   spread.insert(kMin);  // 1
//   spread.find(5) == std::nullopt;  spread.idOf(kMin) == 1
#ifndef KORVO_SEARCH_UNIT_INDEX_H_
#define KORVO_SEARCH_UNIT_INDEX_H_

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>

#if defined(__SSE2__)
#  include <emmintrin.h>
#endif

#include "search/way_search_storage.h"

namespace korvo {

// The home slot (or bucket) of `unit` among `slotCount` in an
// open-addressing table: the hash's high 32 bits scaled to the slot count,
// which need not be a power of two (a table sized to its units wastes no
// half of its room); and the slot after `slot`, round the end.
inline std::size_t homeSlot(std::int32_t unit, std::size_t slotCount) {
  const std::uint64_t hash =
      (std::uint64_t{static_cast<std::uint32_t>(unit)} * 0x9E3779B97F4A7C15ull) >> 32;
  return static_cast<std::size_t>((hash * slotCount) >> 32);
}
inline std::size_t nextSlot(std::size_t slot, std::size_t slotCount) {
  return slot + 1 == slotCount ? 0 : slot + 1;
}

class UnitIndex {
 public:
  // The fewest buckets a table has.
  static constexpr std::size_t kMinBuckets = 8;

  UnitIndex() = default;

  // An empty index with room for about `expectedUnits` numbers (it grows
  // past that as needed). Throws std::bad_alloc.
  static UnitIndex hashed(std::size_t expectedUnits, std::size_t chunkBytes);

  // The id of `unit`, a new one (size() before the call) if it had none.
  // Throws std::bad_alloc, and then the index is as it was.
  std::uint32_t insert(std::int32_t unit) {
    for (std::size_t b = home(unit);; b = next(b)) {
      Bucket& bucket = buckets_[b];
      const unsigned same = matches(bucket, unit);
      // The first match is the number's own slot, or the first free one
      // when the number is 0 (a free slot's number) and not held here.
      const unsigned slot = same != 0 ? lowestBit(same) : usedIn(bucket);
      if (slot < kSlots && bucket.ids[slot] != kEmpty) return bucket.ids[slot];
      if (slot == kSlots) continue;  // full: the number is further on
      if (3 * (std::size_t{size_} + 1) > 2 * slotCount()) {
        rehash(bucketsFor(4 * slotCount() / 3));  // twice the slots
        return insert(unit);
      }
      bucket.units[slot] = unit;
      bucket.ids[slot] = size_;
      return size_++;
    }
  }

  // Room for about `units` numbers in all, made at once
  // (growing step by step would copy the table over and over) when more
  // than one doubling away; nearer, insert() doubles it only if the numbers
  // come. Throws std::bad_alloc, and then the index is as it was.
  void reserve(std::size_t units) {
    const std::size_t buckets = bucketsFor(units);
    if (buckets > 2 * bucketCount_) rehash(buckets);
  }

  // Asks for the memory that insert(), idOf() or find() of `unit` will read.
  KORVO_PREFETCH_INLINE void prefetch(std::int32_t unit) const {
    korvo::prefetch(&buckets_[home(unit)]);
  }

  // The room the numbers take.
  std::size_t hashedBytes() const { return bucketCount_ * sizeof(Bucket); }

  // One past the largest id.
  std::uint32_t size() const { return size_; }

  // The id of a unit that has one (otherwise the answer is meaningless).
  std::uint32_t idOf(std::int32_t unit) const {
    // The buckets before the unit's own are full, and in its own the used
    // slots come first: the first match is its slot.
    for (std::size_t b = home(unit);; b = next(b)) {
      const Bucket& bucket = buckets_[b];
      const unsigned same = matches(bucket, unit);
      if (same != 0) return bucket.ids[lowestBit(same)];
    }
  }

  // The id of `unit`, or none when it has none.
  std::optional<std::uint32_t> find(std::int32_t unit) const {
    for (std::size_t b = home(unit);; b = next(b)) {
      const Bucket& bucket = buckets_[b];
      const unsigned same = matches(bucket, unit);
      if (same != 0) {
        // A free slot when the number is 0 and not held.
        const std::uint32_t id = bucket.ids[lowestBit(same)];
        if (id == kEmpty) return std::nullopt;
        return id;
      }
      if (bucket.ids[kSlots - 1] == kEmpty) return std::nullopt;  // not full
    }
  }

  // Calls `visit(unit, id)` for each number, in no order (a pass over
  // the slots, in memory order).
  template <typename Visit>
  void forEachHashed(Visit visit) const {
    forEachHashed(visit, [](std::uint32_t) {});
  }

  // The same, with `ahead(id)` called first for the ids of the bucket that
  // is visited kVisitAhead buckets later, so that what the visit will read
  // by id (anywhere in memory: ids follow no slot order) can be asked for.
  template <typename Visit, typename Ahead>
  void forEachHashed(Visit visit, Ahead ahead) const {
    for (std::size_t b = 0; b < bucketCount_; ++b) {
      if (b + kVisitAhead < bucketCount_) {
        const Bucket& later = buckets_[b + kVisitAhead];
        for (unsigned slot = 0; slot < kSlots && later.ids[slot] != kEmpty; ++slot) {
          ahead(later.ids[slot]);
        }
      }
      const Bucket& bucket = buckets_[b];
      for (unsigned slot = 0; slot < kSlots && bucket.ids[slot] != kEmpty; ++slot) {
        visit(bucket.units[slot], bucket.ids[slot]);
      }
    }
  }
  static constexpr std::size_t kVisitAhead = 2;

 private:
  static constexpr std::uint32_t kEmpty = kNoId;
  static constexpr unsigned kSlots = 8;

  // A free slot holds number 0 and id kEmpty.
  struct alignas(64) Bucket {
    std::int32_t units[kSlots];
    std::uint32_t ids[kSlots];
  };

  // Bit s set for each slot s whose number is `unit`, free slots included.
  static unsigned matches(const Bucket& bucket, std::int32_t unit) {
    return equalLanes(bucket.units, unit);
  }

  // The first free slot, kSlots when the bucket is full (the used slots
  // come first).
  static unsigned usedIn(const Bucket& bucket) {
    return lowestBit(equalLanes(bucket.ids, kEmpty) | 1u << kSlots);
  }

  template <typename T>
  static unsigned equalLanes(const T (&lanes)[kSlots], T value) {
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi32(static_cast<int>(value));
    const auto* both = reinterpret_cast<const __m128i*>(lanes);
    const __m128i low = _mm_cmpeq_epi32(_mm_loadu_si128(both), wanted);
    const __m128i high = _mm_cmpeq_epi32(_mm_loadu_si128(both + 1), wanted);
    return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(low))) |
           static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(high))) << 4;
#else
    unsigned same = 0;
    for (unsigned slot = 0; slot < kSlots; ++slot) {
      same |= static_cast<unsigned>(lanes[slot] == value) << slot;
    }
    return same;
#endif
  }

  static unsigned lowestBit(unsigned bits) { return static_cast<unsigned>(std::countr_zero(bits)); }

  static std::size_t bucketsFor(std::size_t units);

  std::size_t slotCount() const { return bucketCount_ * kSlots; }
  std::size_t home(std::int32_t unit) const { return homeSlot(unit, bucketCount_); }
  std::size_t next(std::size_t bucket) const { return nextSlot(bucket, bucketCount_); }
  void rehash(std::size_t bucketCount);

  // The number of ids.
  std::uint32_t size_ = 0;
  // bucketCount_ buckets, at most two thirds of their slots used.
  std::size_t bucketCount_ = 0;
  std::size_t chunkBytes_ = kDefaultChunkBytes;
  ChunkedArray<Bucket> buckets_;
};

}  // namespace korvo

#endif  // KORVO_SEARCH_UNIT_INDEX_H_
