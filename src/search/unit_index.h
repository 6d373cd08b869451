// UnitIndex: dense ids for the unit numbers that one path search touches, so
// that its per-unit working data can live in plain (chunked) arrays: an
// open-addressing table of (number, id) slots, ids handed out in order of
// insertion. Ids follow no unit order; callers that need the smallest unit
// compare unit numbers. The slots are kept in chunks (see ChunkedArray).
//
// Example:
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

// The home slot of `unit` among `slotCount` in an open-addressing table: the
// hash's high 32 bits scaled to the slot count, which need not be a power
// of two (a table sized to its units wastes no half of its room); and the
// slot after `slot`, round the end.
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
  UnitIndex() = default;

  // An empty index with room for about `expectedUnits` numbers (it grows
  // past that as needed). Throws std::bad_alloc.
  static UnitIndex hashed(std::size_t expectedUnits, std::size_t chunkBytes);

  // The id of `unit`, a new one (size() before the call) if it had none.
  // Throws std::bad_alloc, and then the index is as it was.
  std::uint32_t insert(std::int32_t unit) {
    std::size_t slot = home(unit);
    for (;; slot = next(slot)) {
      const Slot& held = slots_[slot];
      if (held.id == kEmpty) break;
      if (held.unit == unit) return held.id;
    }
    if (3 * (std::size_t{size_} + 1) > 2 * slotCount_) {
      rehash(slotsFor(4 * slotCount_ / 3));  // twice the slots
      return insert(unit);
    }
    slots_[slot] = {unit, size_};
    return size_++;
  }

  // Room for about `units` numbers in all, made at once
  // (growing step by step would copy the table over and over) when more
  // than one doubling away; nearer, insert() doubles it only if the numbers
  // come. Throws std::bad_alloc, and then the index is as it was.
  void reserve(std::size_t units) {
    const std::size_t slots = slotsFor(units);
    if (slots > 2 * slotCount_) rehash(slots);
  }

  // Asks for the memory that insert(), idOf() or find() of `unit` will read.
  KORVO_PREFETCH_INLINE void prefetch(std::int32_t unit) const {
    korvo::prefetch(&slots_[home(unit)]);
  }

  // The room the numbers take.
  std::size_t hashedBytes() const { return slotCount_ * sizeof(Slot); }

  // One past the largest id.
  std::uint32_t size() const { return size_; }

  // The id of a unit that has one (otherwise the answer is meaningless).
  std::uint32_t idOf(std::int32_t unit) const {
    // Slots from a unit's home to its own are all used, so the first that
    // holds the unit's number is its own.
    std::size_t slot = home(unit);
    while (slots_[slot].unit != unit) slot = next(slot);
    return slots_[slot].id;
  }

  // The id of `unit`, or none when it has none.
  std::optional<std::uint32_t> find(std::int32_t unit) const {
    for (std::size_t slot = home(unit);; slot = next(slot)) {
      const Slot& held = slots_[slot];
      if (held.id == kEmpty) return std::nullopt;
      if (held.unit == unit) return held.id;
    }
  }

  // Calls `visit(unit, id)` for each number, in no order (a pass over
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

 private:
  static constexpr std::uint32_t kEmpty = kNoId;

  struct Slot {
    std::int32_t unit;
    std::uint32_t id;  // kEmpty: a free slot
  };

  static std::size_t slotsFor(std::size_t units);

  std::size_t home(std::int32_t unit) const { return homeSlot(unit, slotCount_); }
  std::size_t next(std::size_t slot) const { return nextSlot(slot, slotCount_); }
  void rehash(std::size_t slotCount);

  // The number of ids.
  std::uint32_t size_ = 0;
  // slotCount_ slots, at most two thirds of them used.
  std::size_t slotCount_ = 0;
  std::size_t chunkBytes_ = kDefaultChunkBytes;
  ChunkedArray<Slot> slots_;
};

}  // namespace korvo

#endif  // KORVO_SEARCH_UNIT_INDEX_H_
