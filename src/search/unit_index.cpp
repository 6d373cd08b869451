#include "search/unit_index.h"

#include <algorithm>
#include <bit>
#include <new>
#include <utility>

namespace korvo {

std::size_t UnitIndex::slotsFor(std::size_t units) {
  // Room for `units` with the slots at most two thirds used.
  const std::uint64_t slots = std::max<std::uint64_t>(64, std::uint64_t{units} + units / 2 + 1);
  // Ids stay below 2^32 - 1: no more than 2^32 slots, two thirds of them used.
  if (slots > (std::uint64_t{1} << 32)) throw std::bad_alloc();
  return static_cast<std::size_t>(slots);
}

UnitIndex UnitIndex::hashed(std::size_t expectedUnits, std::size_t chunkBytes) {
  UnitIndex index;
  index.chunkBytes_ = chunkBytes;
  index.rehash(slotsFor(expectedUnits));
  return index;
}

void UnitIndex::rehash(std::size_t slotCount) {
  ChunkedArray<Slot> slots(slotCount, chunkBytes_);
  slots.fill(Slot{0, kEmpty});
  const std::size_t had = slotCount_;
  slotCount_ = slotCount;  // home() and next() of the new table
  for (std::size_t i = 0; i < had; ++i) {
    const Slot held = slots_[i];
    if (held.id == kEmpty) continue;
    std::size_t slot = home(held.unit);
    while (slots[slot].id != kEmpty) slot = next(slot);
    slots[slot] = held;
  }
  slots_ = std::move(slots);
}

}  // namespace korvo
