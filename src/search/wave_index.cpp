#include "search/wave_index.h"

#include <algorithm>
#include <new>

namespace korvo {
namespace {

// The ids an index in order gives before it is full: those expected (the
// callers' estimates have their margins already) and a few, since the
// counts by place take 4 bytes an id until the index is sealed.
std::size_t idRoomFor(std::size_t units) { return units + 64; }

}  // namespace

std::size_t WaveIndex::slotsFor(std::size_t units) {
  const std::uint64_t slots =
      std::max<std::uint64_t>(64, std::uint64_t{units} * 100 / kMaxLoadPercent + 1);
  // Places stay below 2^32 - 1, the dense range's included.
  if (slots >= (std::uint64_t{1} << 32) - 2) throw std::bad_alloc();
  return static_cast<std::size_t>(slots);
}

// Makes the hashed part empty with `room` (in order: the units expected;
// ranked: the slots).
void WaveIndex::makeRoom(std::size_t room) {
  const std::uint64_t places = hashing_ == Hashing::kOrdered ? idRoomFor(room) : room + 1;
  if (std::uint64_t{dense_} + places >= kNoId) throw std::bad_alloc();
  full_ = false;
  size_ = dense_;
  if (hashing_ == Hashing::kOrdered) {
    ordered_ = UnitIndex::hashed(room, chunkBytes_);
    expected_ = room;
    idRoom_ = idRoomFor(room);
    return;
  }
  ChunkedArray<std::int32_t> slots(room, chunkBytes_);
  slots.fill(kFree);
  slots_ = std::move(slots);
  slotCount_ = room;
  maxUsed_ = static_cast<std::size_t>(std::uint64_t{room} * kMaxLoadPercent / 100);
  used_ = 0;
  holdsFree_ = false;
  ranks_.reset(0, chunkBytes_);
}

WaveIndex WaveIndex::offsetTable(std::int32_t low, std::int32_t high) {
  WaveIndex index;
  index.base_ = low;
  index.dense_ = static_cast<std::uint32_t>(std::int64_t{high} - low + 1);
  index.size_ = index.dense_;
  return index;
}

WaveIndex WaveIndex::hashed(Hashing hashing, std::size_t expectedUnits, std::size_t chunkBytes) {
  WaveIndex index;
  index.chunkBytes_ = chunkBytes;
  index.hashing_ = hashing;
  index.makeRoom(hashing == Hashing::kOrdered ? expectedUnits : slotsFor(expectedUnits));
  return index;
}

WaveIndex WaveIndex::withDenseRange(Hashing hashing, std::int32_t low, std::int32_t high,
                                    std::size_t expectedOthers, std::size_t chunkBytes) {
  WaveIndex index;
  index.base_ = low;
  index.dense_ = static_cast<std::uint32_t>(std::int64_t{high} - low + 1);
  index.chunkBytes_ = chunkBytes;
  index.hashing_ = hashing;
  index.makeRoom(hashing == Hashing::kOrdered ? expectedOthers : slotsFor(expectedOthers));
  return index;
}

WaveIndex WaveIndex::like(const Shape& shape) {
  WaveIndex index;
  index.base_ = shape.base;
  index.dense_ = shape.dense;
  index.size_ = shape.dense;
  index.chunkBytes_ = shape.chunkBytes;
  index.hashing_ = shape.hashing;
  if (shape.hashing != Hashing::kNone) index.makeRoom(shape.room);
  return index;
}

void WaveIndex::growEmpty() {
  makeRoom(2 * (hashing_ == Hashing::kOrdered ? idRoom_ : slotCount_));
}

std::size_t WaveIndex::hashedBytes() const {
  switch (hashing_) {
    case Hashing::kOrdered:
      return ordered_.hashedBytes();
    case Hashing::kRanked:
      return slotCount_ * sizeof(std::int32_t) + (slotCount_ + 63) / 64 * sizeof(Rank);
    case Hashing::kNone:
      break;
  }
  return 0;
}

}  // namespace korvo
