// UnitIndex: dense ids for the unit numbers that one path search touches, so
// that its per-unit working data can live in plain (chunked) arrays.
//
// An offset table, for numbers that span a range not much wider than the
// arcs that name them: the id is the offset from the smallest number, and a
// number inside the range that nothing names still has an id that nothing
// refers to. A hashed index otherwise: an open-addressing table of (number,
// id) slots, ids handed out in order of insertion. Or both: an offset table
// over a dense range and a hashed index for the numbers outside it, whose
// ids follow the range's (a graph packed but for a few far units costs no
// hashing for the bulk and no table slots for the gap). Ids of a hashed
// index follow no unit order; callers that need the smallest unit compare
// unit numbers. Every array is kept in chunks (see ChunkedArray).
//
// Example:
//   UnitIndex dense = UnitIndex::offsetTable(-3, 7);    // dense.idOf(-3) == 0
//   UnitIndex spread = UnitIndex::hashed(2, chunkBytes);
//   spread.insert(kMax);  // 0
//   spread.insert(kMin);  // 1
//   spread.find(5) == std::nullopt;  spread.idOf(kMin) == 1
#ifndef KORVO_SEARCH_UNIT_INDEX_H_
#define KORVO_SEARCH_UNIT_INDEX_H_

#include <cstdint>
#include <limits>
#include <optional>

#include "search/way_search_storage.h"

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

  // An empty hashed index with room for about `expectedUnits` numbers (it
  // grows past that as needed). Throws std::bad_alloc.
  static UnitIndex hashed(std::size_t expectedUnits, std::size_t chunkBytes);

  // The ids low..high as an offset table, 0 to high - low, and the numbers
  // outside hashed (about `expectedOthers` of them), ids from high - low + 1
  // on. high - low must be below 2^31. Throws std::bad_alloc.
  static UnitIndex withDenseRange(std::int32_t low, std::int32_t high, std::size_t expectedOthers,
                                  std::size_t chunkBytes);

  // Hashed: the id of `unit`, a new one (size() before the call) if it had
  // none. Throws std::bad_alloc, and then the index is as it was.
  std::uint32_t insert(std::int32_t unit) {
    if (inDenseRange(unit)) return static_cast<std::uint32_t>(unit) - bias();
    std::size_t slot = home(unit);
    for (;; slot = next(slot)) {
      const Slot& held = slots_[slot];
      if (held.id == kEmpty) break;
      if (held.unit == unit) return held.id;
    }
    const std::size_t hashed = std::size_t{size_} - dense_ + 1;
    if (3 * hashed > 2 * slotCount_) {
      rehash(slotsFor(4 * slotCount_ / 3));  // twice the slots
      return insert(unit);
    }
    slots_[slot] = {unit, size_};
    return size_++;
  }

  // Hashed: room for about `units` hashed numbers in all, made at once
  // (growing step by step would copy the table over and over) when more
  // than one doubling away; nearer, insert() doubles it only if the numbers
  // come. Throws std::bad_alloc, and then the index is as it was.
  void reserve(std::size_t units) {
    const std::size_t slots = slotsFor(units);
    if (!isOffsetTable() && slots > 2 * slotCount_) rehash(slots);
  }

  // Asks for the memory that insert(), idOf() or find() of `unit` will read.
  KORVO_PREFETCH_INLINE void prefetch(std::int32_t unit) const {
    if (!isOffsetTable() && !inDenseRange(unit)) korvo::prefetch(&slots_[home(unit)]);
  }

  // The room the hashed numbers take.
  std::size_t hashedBytes() const { return slotCount_ * sizeof(Slot); }

  // One past the largest id.
  std::uint32_t size() const { return size_; }

  // The id of a unit that has one: in the range of an offset table, or
  // inserted into a hashed index (otherwise the answer is meaningless).
  std::uint32_t idOf(std::int32_t unit) const {
    if (isOffsetTable() || inDenseRange(unit)) return static_cast<std::uint32_t>(unit) - bias();
    // Slots from a unit's home to its own are all used, so the first that
    // holds the unit's number is its own.
    std::size_t slot = home(unit);
    while (slots_[slot].unit != unit) slot = next(slot);
    return slots_[slot].id;
  }

  // The id of `unit`, or none when it has none.
  std::optional<std::uint32_t> find(std::int32_t unit) const {
    if (inDenseRange(unit)) return static_cast<std::uint32_t>(unit) - bias();
    if (isOffsetTable()) return std::nullopt;
    for (std::size_t slot = home(unit);; slot = next(slot)) {
      const Slot& held = slots_[slot];
      if (held.id == kEmpty) return std::nullopt;
      if (held.unit == unit) return held.id;
    }
  }

  // Calls `visit(unit, id)` for each hashed number, in no order (a pass over
  // the slots, in memory order).
  template <typename Visit>
  void forEachHashed(Visit visit) const {
    forEachHashed(visit, [](std::uint32_t) {});
  }

  // The same, with `ahead(id)` called for the id that is visited
  // kVisitAhead slots later first, so that what the visit will read by id
  // (anywhere in memory: ids follow no slot order) can be asked for.
  template <typename Visit, typename Ahead>
  void forEachHashed(Visit visit, Ahead ahead) const {
    for (std::size_t i = 0; i < slotCount_; ++i) {
      if (i + kVisitAhead < slotCount_) {
        const Slot& later = slots_[i + kVisitAhead];
        if (later.id != kEmpty) ahead(later.id);
      }
      const Slot& slot = slots_[i];
      if (slot.id != kEmpty) visit(slot.unit, slot.id);
    }
  }
  static constexpr std::size_t kVisitAhead = 16;

  // Offset table only, no hashed numbers.
  bool isOffsetTable() const { return slotCount_ == 0; }

  // The numbers with ids by offset: bias() .. bias() + denseSize() - 1 (as
  // 32-bit patterns), so that idOf() of such a number is its pattern minus
  // bias().
  std::uint32_t bias() const { return static_cast<std::uint32_t>(base_); }
  std::uint32_t denseSize() const { return dense_; }

  bool inDenseRange(std::int32_t unit) const {
    return static_cast<std::uint32_t>(unit) - bias() < dense_;
  }

 private:
  static constexpr std::uint32_t kEmpty = kNoId;

  struct Slot {
    std::int32_t unit;
    std::uint32_t id;  // kEmpty: a free slot
  };

  static std::size_t slotsFor(std::size_t units);

  // The hash's high 32 bits scaled to the slot count, which need not be a
  // power of two: a table sized to its units wastes no half of its room.
  std::size_t home(std::int32_t unit) const {
    const std::uint64_t hash =
        (std::uint64_t{static_cast<std::uint32_t>(unit)} * 0x9E3779B97F4A7C15ull) >> 32;
    return static_cast<std::size_t>((hash * slotCount_) >> 32);
  }
  std::size_t next(std::size_t slot) const { return slot + 1 == slotCount_ ? 0 : slot + 1; }
  void rehash(std::size_t slotCount);

  // The offset table's smallest number and its count of numbers (0: none).
  std::int32_t base_ = 0;
  std::uint32_t dense_ = 0;
  // The number of ids, the dense range's first.
  std::uint32_t size_ = 0;
  // Hashed: slotCount_ slots, at most two thirds of them used.
  std::size_t slotCount_ = 0;
  std::size_t chunkBytes_ = kDefaultChunkBytes;
  ChunkedArray<Slot> slots_;
};

}  // namespace korvo

#endif  // KORVO_SEARCH_UNIT_INDEX_H_
