// UnitIndex: dense ids for the unit numbers that one path search touches, so
// that its per-unit working data can live in plain (chunked) arrays.
//
// Two forms. An offset table, for numbers that span a range not much wider
// than the arcs that name them: the id is the offset from the smallest
// number, and a number inside the range that nothing names still has an id
// that nothing refers to. A hashed index otherwise: the numbers are inserted
// into an open-addressing table, and an id is the rank of a number's slot
// among the used slots. Ids of a hashed index follow no unit order; callers
// that need the smallest unit compare unit numbers. Both forms keep every
// array in chunks (see ChunkedArray).
//
// Example:
//   UnitIndex dense = UnitIndex::offsetTable(-3, 7);    // dense.idOf(-3) == 0
//   UnitIndex spread = UnitIndex::hashed(2, chunkBytes);
//   spread.insert(kMax); spread.insert(kMin); spread.finish();
//   spread.find(5) == std::nullopt;  spread.idOf(kMin) < 2
#ifndef KORVO_QUERIES_UNIT_INDEX_H_
#define KORVO_QUERIES_UNIT_INDEX_H_

#include <bit>
#include <cstdint>
#include <optional>

#include "queries/way_search_storage.h"

namespace korvo {

class UnitIndex {
 public:
  // An offset table is used while its range holds at most this many slots
  // per arc (plus the start units and a small constant): beyond that its
  // per-unit arrays would cost more than a hashed index.
  static constexpr std::uint64_t kOffsetTableSpread = 1;

  UnitIndex() = default;

  // The ids low..high, 0 to high - low. high - low must be below 2^32 - 1.
  static UnitIndex offsetTable(std::int32_t low, std::int32_t high);

  // An empty hashed index for about `expectedUnits` numbers (it grows past
  // that as needed); insert() them all, then finish(). Throws
  // std::bad_alloc.
  static UnitIndex hashed(std::size_t expectedUnits, std::size_t chunkBytes);
  void insert(std::int32_t unit);
  void finish();

  // One past the largest id.
  std::uint32_t size() const { return size_; }

  // The id of a unit that has one: in the range of an offset table, or
  // inserted into a hashed index (otherwise the answer is meaningless).
  std::uint32_t idOf(std::int32_t unit) const {
    if (isOffsetTable()) return static_cast<std::uint32_t>(unit) - static_cast<std::uint32_t>(base_);
    return rankOf(slotOf(unit));
  }

  // The id of `unit`, or none when it has none.
  std::optional<std::uint32_t> find(std::int32_t unit) const;

  bool isOffsetTable() const { return slotBits_ == 0; }

  // An offset table: the 32-bit pattern of the smallest number, which
  // idOf() subtracts.
  std::uint32_t bias() const { return static_cast<std::uint32_t>(base_); }

 private:
  std::size_t home(std::int32_t unit) const {
    return static_cast<std::size_t>(
        (std::uint64_t{static_cast<std::uint32_t>(unit)} * 0x9E3779B97F4A7C15ull) >>
        (64 - slotBits_));
  }
  // The slot of an inserted unit. Slots from a unit's home to its own are
  // all used, so the first that holds the unit's number is its own.
  std::size_t slotOf(std::int32_t unit) const {
    const std::size_t mask = keys_.size() - 1;
    std::size_t slot = home(unit);
    while (keys_[slot] != unit) slot = (slot + 1) & mask;
    return slot;
  }
  std::uint32_t rankOf(std::size_t slot) const {
    const std::uint64_t below = used_.word(slot >> 6) & ((std::uint64_t{1} << (slot & 63)) - 1);
    return ranks_[slot >> 6] + static_cast<std::uint32_t>(std::popcount(below));
  }
  void rehash(unsigned slotBits);

  // Offset table.
  std::int32_t base_ = 0;
  std::uint32_t size_ = 0;
  // Hashed: 2^slotBits_ slots, at most half of them used.
  unsigned slotBits_ = 0;
  std::size_t chunkBytes_ = kDefaultChunkBytes;
  std::size_t count_ = 0;
  ChunkedArray<std::int32_t> keys_;
  ChunkedBits used_;
  ChunkedArray<std::uint32_t> ranks_;  // used slots before each 64-slot word
};

}  // namespace korvo

#endif  // KORVO_QUERIES_UNIT_INDEX_H_
