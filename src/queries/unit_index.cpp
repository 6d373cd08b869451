/*
 * Builds the two forms of the index and looks units up in them. In the hashed form, insert()
 * probes for a free slot and has rehash() move the numbers to a larger table once more than half
 * the slots are used. finish() then sums the used slots into ranks, from which ids follow, so ids
 * and size hold only after it.
 */
#include "queries/unit_index.h"

#include <bit>
#include <limits>
#include <new>

namespace korvo {
namespace {

// Slots for `units` numbers at most half full: 2 to 4 slots a number.
unsigned slotBitsFor(std::size_t units) {
  // The floor of 64 slots gives at least 6 bits, so a hashed index never has the 0 bits that mark
  // an offset table. 100 numbers need 200 slots and get 256, or 8 bits.
  const std::uint64_t slots = std::bit_ceil(std::max<std::uint64_t>(64, 2 * std::uint64_t{units}));
  // Ids must stay below 2^32: no more than 2^32 slots (2^31 numbers).
  if (slots > (std::uint64_t{1} << 32)) throw std::bad_alloc();
  return static_cast<unsigned>(std::countr_zero(slots));
}

}  // namespace

UnitIndex UnitIndex::offsetTable(std::int32_t low, std::int32_t high) {
  UnitIndex index;
  index.base_ = low;
  index.size_ = static_cast<std::uint32_t>(std::int64_t{high} - low + 1);
  return index;
}

UnitIndex UnitIndex::hashed(std::size_t expectedUnits, std::size_t chunkBytes) {
  UnitIndex index;
  index.chunkBytes_ = chunkBytes;
  index.rehash(slotBitsFor(expectedUnits));
  return index;
}

void UnitIndex::rehash(unsigned slotBits) {
  ChunkedArray<std::int32_t> oldKeys;
  ChunkedBits oldUsed;
  std::swap(oldKeys, keys_);
  std::swap(oldUsed, used_);
  try {
    keys_.reset(std::size_t{1} << slotBits, chunkBytes_);
    used_ = ChunkedBits(keys_.size(), chunkBytes_);
  } catch (...) {
    // The old table goes back while slotBits_ still matches it, so home() stays right.
    std::swap(oldKeys, keys_);
    std::swap(oldUsed, used_);
    throw;
  }
  slotBits_ = slotBits;
  count_ = 0;
  for (std::size_t w = 0; w < oldUsed.wordCount(); ++w) {
    for (std::uint64_t bits = oldUsed.word(w); bits != 0; bits &= bits - 1) {
      insert(oldKeys[w * 64 + static_cast<std::size_t>(std::countr_zero(bits))]);
    }
  }
}

void UnitIndex::insert(std::int32_t unit) {
  const std::size_t mask = keys_.size() - 1;
  std::size_t slot = home(unit);
  while (used_.contains(slot)) {
    if (keys_[slot] == unit) return;
    slot = (slot + 1) & mask;
  }
  keys_[slot] = unit;
  used_.insert(slot);
  ++count_;
  // The 33rd number in 64 slots asks for room for 66, which gives 256 slots.
  if (2 * count_ > keys_.size()) rehash(slotBitsFor(count_ * 2));
}

void UnitIndex::finish() {
  ranks_.reset(used_.wordCount(), chunkBytes_);
  std::uint32_t rank = 0;
  for (std::size_t w = 0; w < used_.wordCount(); ++w) {
    // Words with 3, 0 and 2 used slots get ranks 0, 3 and 3, and size 5.
    ranks_[w] = rank;
    rank += static_cast<std::uint32_t>(std::popcount(used_.word(w)));
  }
  size_ = rank;
}

std::optional<std::uint32_t> UnitIndex::find(std::int32_t unit) const {
  if (isOffsetTable()) {
    // In 64 bits, since the distance between two 32-bit numbers can overflow 32.
    const std::int64_t offset = std::int64_t{unit} - base_;
    if (offset < 0 || offset >= std::int64_t{size_}) return std::nullopt;
    return static_cast<std::uint32_t>(offset);
  }
  const std::size_t mask = keys_.size() - 1;
  for (std::size_t slot = home(unit); used_.contains(slot); slot = (slot + 1) & mask) {
    if (keys_[slot] == unit) return rankOf(slot);
  }
  return std::nullopt;
}

}  // namespace korvo
