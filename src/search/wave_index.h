// WaveIndex: dense ids for the unit numbers of the wave over grouped arcs
// (see grouped_wave.cpp), which may have to name every unit of the graph.
//
// Its forms, as the units' numbers ask:
// - An offset table: the id is the offset from the smallest number (a
//   number inside the range that nothing names still has an id that nothing
//   refers to). Nothing is hashed.
// - Hashed, or an offset table over a dense range with the numbers outside
//   it hashed, their ids following the range's (a graph packed but for a
//   few far units costs no hashing for the bulk). The hashed numbers are
//   kept in one of two ways:
//   - in order: a UnitIndex, ids in order of insertion, 12 bytes a unit.
//     The grouping inserts in link order, so the ids of a chain's units
//     follow the chain, and a wave along it reads its arrays in order.
//   - ranked: 4-byte slots that hold the number alone, at most
//     kMaxLoadPercent of them used, and the id of a number its slot's rank
//     among the used slots (a bit a slot and a count per 64 slots): about
//     5.3 bytes a unit, for a host that has not the room for them in order
//     (a chain as long as the graph with its units spread takes 26 bytes a
//     link in order, 14 ranked). Ids follow the hash, so the wave along a
//     long chain waits for memory at each step.
//
// Ids may move while numbers go in (ranks do), so the index is made in two
// steps: insert() gives each number its place, and seal() fixes the ids,
// after which idOf() and find() answer. A caller that counted by place
// moves its counts to the ids as seal() names them (an id is never above
// its place, so they move down in place). Places are bounded by
// placeCount(), and a table that fills says so: the caller makes it again
// twice as large (growEmpty) and inserts all again. The same numbers
// inserted in the same order into an index of the same shape get the same
// ids. Every array is kept in chunks (see ChunkedArray).
//
// Example:
//   WaveIndex index = WaveIndex::hashed(WaveIndex::Hashing::kRanked, expected, chunkBytes);
//   for (std::int32_t unit : units) index.insert(unit);
//   if (index.full()) ...;  // growEmpty() and insert all again
//   index.seal([](std::uint32_t place, std::uint32_t id) {});
//   index.idOf(units[0]) < index.size()
#ifndef KORVO_SEARCH_WAVE_INDEX_H_
#define KORVO_SEARCH_WAVE_INDEX_H_

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <optional>

#include "search/unit_index.h"
#include "search/way_search_storage.h"

namespace korvo {

class WaveIndex {
 public:
  // An offset table is used while its range holds at most this many slots
  // per arc (plus the start units and a small constant): beyond that its
  // per-unit arrays would cost more than a hashed index.
  static constexpr std::uint64_t kOffsetTableSpread = 1;

  // The most of the ranked slots that numbers may take. Linear probing over
  // 4-byte slots reads a line or two a lookup even this full.
  static constexpr std::uint64_t kMaxLoadPercent = 85;

  enum class Hashing { kNone, kOrdered, kRanked };

  // What an index was made as, so that it can be made again alike.
  struct Shape {
    std::int32_t base = 0;
    std::uint32_t dense = 0;
    Hashing hashing = Hashing::kNone;
    std::size_t room = 0;  // in order: the units expected; ranked: the slots
    std::size_t chunkBytes = kDefaultChunkBytes;
  };

  WaveIndex() = default;

  // The ids low..high, 0 to high - low. high - low must be below 2^32 - 1.
  static WaveIndex offsetTable(std::int32_t low, std::int32_t high);

  // An empty index with room for about `expectedUnits` hashed numbers.
  // Throws std::bad_alloc.
  static WaveIndex hashed(Hashing hashing, std::size_t expectedUnits, std::size_t chunkBytes);

  // The ids low..high as an offset table, 0 to high - low, and room for
  // about `expectedOthers` numbers outside it hashed, ids from high - low + 1
  // on. high - low must be below 2^31. Throws std::bad_alloc.
  static WaveIndex withDenseRange(Hashing hashing, std::int32_t low, std::int32_t high,
                                  std::size_t expectedOthers, std::size_t chunkBytes);

  // An empty index of `shape`. Throws std::bad_alloc.
  static WaveIndex like(const Shape& shape);
  Shape shape() const { return {base_, dense_, hashing_, room(), chunkBytes_}; }

  // Before seal(): one past the largest place.
  std::uint32_t placeCount() const {
    switch (hashing_) {
      case Hashing::kOrdered:
        return dense_ + static_cast<std::uint32_t>(idRoom_);
      case Hashing::kRanked:
        return freePlace() + 1;
      case Hashing::kNone:
        break;
    }
    return dense_;
  }

  // Before seal(): the place of `unit` (in the range of an offset table, or
  // hashed), inserted if it had none; kNoId when the table is full, and
  // then full() says so until growEmpty().
  std::uint32_t insert(std::int32_t unit) {
    if (inDenseRange(unit)) return static_cast<std::uint32_t>(unit) - bias();
    if (hashing_ == Hashing::kOrdered) return insertInOrder(unit);
    if (unit == kFree) {
      holdsFree_ = true;
      return freePlace();
    }
    std::size_t slot = home(unit);
    for (;; slot = next(slot)) {
      const std::int32_t held = slots_[slot];
      if (held == unit) return dense_ + static_cast<std::uint32_t>(slot);
      if (held == kFree) break;
    }
    if (used_ == maxUsed_) {
      full_ = true;
      return kNoId;
    }
    slots_[slot] = unit;
    ++used_;
    return dense_ + static_cast<std::uint32_t>(slot);
  }
  bool full() const { return full_; }

  // Before seal(): drops the hashed numbers and doubles the room (places
  // given so far mean nothing any more). Throws std::bad_alloc.
  void growEmpty();

  // Fixes the ids: calls `move(place, id)` for each hashed number whose id
  // is not its place, in order of place (id < place). Throws
  // std::bad_alloc.
  template <typename Move>
  void seal(Move move) {
    if (hashing_ == Hashing::kOrdered) {
      size_ = dense_ + ordered_.size();
      return;
    }
    if (hashing_ == Hashing::kNone) return;
    ranks_.reset((slotCount_ + 63) / 64, chunkBytes_);
    std::uint32_t count = 0;
    for (std::size_t w = 0; w < ranks_.size(); ++w) {
      const std::size_t first = 64 * w;
      const std::size_t n = std::min<std::size_t>(64, slotCount_ - first);
      std::uint64_t bits = 0;
      for (std::size_t i = 0; i < n; ++i) {
        bits |= std::uint64_t{slots_[first + i] != kFree} << i;
      }
      ranks_[w] = {bits, count};
      for (std::uint64_t rest = bits; rest != 0; rest &= rest - 1) {
        const auto slot = static_cast<std::uint32_t>(first + std::countr_zero(rest));
        if (slot != count) move(dense_ + slot, dense_ + count);
        ++count;
      }
    }
    if (holdsFree_) {
      freeId_ = dense_ + count;
      move(freePlace(), freeId_);
      ++count;
    }
    size_ = dense_ + count;
  }

  // One past the largest id, once sealed.
  std::uint32_t size() const { return size_; }

  // The id of a unit that has one (otherwise the answer is meaningless).
  std::uint32_t idOf(std::int32_t unit) const {
    if (hashing_ == Hashing::kNone || inDenseRange(unit)) {
      return static_cast<std::uint32_t>(unit) - bias();
    }
    if (hashing_ == Hashing::kOrdered) return dense_ + ordered_.idOf(unit);
    if (unit == kFree) return freeId_;
    // Slots from a unit's home to its own are all used.
    std::size_t slot = home(unit);
    while (slots_[slot] != unit) slot = next(slot);
    return rankOf(slot);
  }

  // The id of `unit`, or none when it has none.
  std::optional<std::uint32_t> find(std::int32_t unit) const {
    if (inDenseRange(unit)) return static_cast<std::uint32_t>(unit) - bias();
    switch (hashing_) {
      case Hashing::kNone:
        return std::nullopt;
      case Hashing::kOrdered: {
        const std::optional<std::uint32_t> id = ordered_.find(unit);
        if (!id) return std::nullopt;
        return dense_ + *id;
      }
      case Hashing::kRanked:
        break;
    }
    if (unit == kFree) return holdsFree_ ? std::optional<std::uint32_t>(freeId_) : std::nullopt;
    for (std::size_t slot = home(unit);; slot = next(slot)) {
      const std::int32_t held = slots_[slot];
      if (held == unit) return rankOf(slot);
      if (held == kFree) return std::nullopt;
    }
  }

  // Asks for the memory that insert(), idOf() or find() of `unit` will
  // read first.
  KORVO_PREFETCH_INLINE void prefetch(std::int32_t unit) const {
    if (hashing_ == Hashing::kNone || inDenseRange(unit)) return;
    if (hashing_ == Hashing::kOrdered) {
      ordered_.prefetch(unit);
    } else {
      korvo::prefetch(&slots_[home(unit)]);
    }
  }

  // Once sealed: calls `visit(unit, id)` for each hashed number, and
  // `ahead(id)` first for the id visited some numbers later, so that what
  // the visit reads by id can be asked for (in order the ids follow no
  // order; ranked they are visited in order, and nothing is asked).
  template <typename Visit, typename Ahead>
  void forEachHashed(Visit visit, Ahead ahead) const {
    if (hashing_ == Hashing::kOrdered) {
      ordered_.forEachHashed([&](std::int32_t unit, std::uint32_t id) { visit(unit, dense_ + id); },
                             [&](std::uint32_t id) KORVO_PREFETCH_INLINE { ahead(dense_ + id); });
      return;
    }
    for (std::size_t w = 0; w < ranks_.size(); ++w) {
      std::uint32_t id = dense_ + ranks_[w].before;
      for (std::uint64_t rest = ranks_[w].bits; rest != 0; rest &= rest - 1) {
        visit(slots_[64 * w + static_cast<std::size_t>(std::countr_zero(rest))], id++);
      }
    }
    if (holdsFree_) visit(kFree, freeId_);
  }

  // The room the hashed numbers take.
  std::size_t hashedBytes() const;

  // Offset table only, no hashed numbers.
  bool isOffsetTable() const { return hashing_ == Hashing::kNone; }

  // Whether a place is the number's id from its insertion on (hashed in
  // order, or no numbers hashed), so that numbers may still go in once
  // ids are read.
  bool placesAreIds() const { return hashing_ != Hashing::kRanked; }

  // The numbers with ids by offset: bias() .. bias() + denseSize() - 1 (as
  // 32-bit patterns), so that idOf() of such a number is its pattern minus
  // bias().
  std::uint32_t bias() const { return static_cast<std::uint32_t>(base_); }
  std::uint32_t denseSize() const { return dense_; }
  bool inDenseRange(std::int32_t unit) const {
    return static_cast<std::uint32_t>(unit) - bias() < dense_;
  }

 private:
  // The mark of a free ranked slot; the unit of that number is held apart,
  // with the place after the slots' and the last id.
  static constexpr std::int32_t kFree = std::numeric_limits<std::int32_t>::min();

  // The used slots among 64, and how many are used before them.
  struct Rank {
    std::uint64_t bits;
    std::uint32_t before;
  };

  static std::size_t slotsFor(std::size_t units);
  void makeRoom(std::size_t room);
  std::size_t room() const { return hashing_ == Hashing::kOrdered ? expected_ : slotCount_; }

  std::uint32_t insertInOrder(std::int32_t unit) {
    const std::uint32_t id = ordered_.insert(unit);
    if (id < idRoom_) return dense_ + id;
    full_ = true;
    return kNoId;
  }

  std::uint32_t freePlace() const { return dense_ + static_cast<std::uint32_t>(slotCount_); }

  // The hash of UnitIndex, probed slot by slot.
  std::size_t home(std::int32_t unit) const { return homeSlot(unit, slotCount_); }
  std::size_t next(std::size_t slot) const { return nextSlot(slot, slotCount_); }

  std::uint32_t rankOf(std::size_t slot) const {
    const Rank& rank = ranks_[slot >> 6];
    const std::uint64_t below = (std::uint64_t{1} << (slot & 63)) - 1;
    return dense_ + rank.before + bitCount(rank.bits & below);
  }

  // The offset table's smallest number and its count of numbers (0: none).
  std::int32_t base_ = 0;
  std::uint32_t dense_ = 0;
  Hashing hashing_ = Hashing::kNone;
  // The number of ids, once sealed.
  std::uint32_t size_ = 0;
  bool full_ = false;
  std::size_t chunkBytes_ = kDefaultChunkBytes;
  // In order: the units it was made for, and the ids it may give before it
  // is full (the places' bound, a margin above).
  UnitIndex ordered_;
  std::size_t expected_ = 0;
  std::size_t idRoom_ = 0;
  // Ranked: slotCount_ slots, of which used_ are used (maxUsed_ at most),
  // and whether the unit kFree is held.
  std::size_t slotCount_ = 0;
  std::size_t used_ = 0;
  std::size_t maxUsed_ = 0;
  bool holdsFree_ = false;
  std::uint32_t freeId_ = kNoId;
  ChunkedArray<std::int32_t> slots_;
  ChunkedArray<Rank> ranks_;  // once sealed
};

}  // namespace korvo

#endif  // KORVO_SEARCH_WAVE_INDEX_H_
