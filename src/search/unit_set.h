// UnitSet: the distinct numbers of a list of units (a search's start or
// goal units), for exact tests of membership while a pass looks for an arc
// between them. Numbers only, open addressing over a power of two of slots
// at most half used: a few thousand marker units go in at about a
// nanosecond each and stay within the first-level cache, where the table
// of units touched (an id and a state per unit) costs several times that.
//
// Example:
//   UnitSet starts(ends.starts, chunkBytes);
//   if (starts.contains(tail)) ...
#ifndef KORVO_SEARCH_UNIT_SET_H_
#define KORVO_SEARCH_UNIT_SET_H_

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "search/way_search_storage.h"

namespace korvo {

class UnitSet {
 public:
  UnitSet() = default;

  // The units of `units`, each once. Throws std::bad_alloc.
  UnitSet(const ChunkedArray<std::int32_t>& units, std::size_t chunkBytes) {
    const std::size_t slots = std::bit_ceil(std::max<std::size_t>(16, 2 * units.size()));
    shift_ = 32 - static_cast<unsigned>(std::countr_zero(slots));
    mask_ = slots - 1;
    slots_.reset(slots, chunkBytes);
    slots_.fill(kFree);
    // One chunk (up to 2^18 units with the default chunks) is read through
    // a plain pointer: the chunked addressing costs a load and two
    // operations a probe, a good part of a small set's cost.
    if (slots_.chunkCount() == 1) {
      flat_ = slots_.chunk(0);
      insertAll(units, flat_);
    } else {
      insertAll(units, slots_.view());
    }
  }

  bool contains(std::int32_t unit) const {
    if (unit == kFree) return holdsFree_;
    if (slots_.size() == 0) return false;
    return flat_ != nullptr ? holds(flat_, unit) : holds(slots_, unit);
  }

  // The distinct units.
  std::size_t size() const { return size_; }

  // Calls `visit(unit)` for each distinct unit, in no order.
  template <typename Visit>
  void forEach(Visit visit) const {
    if (holdsFree_) visit(kFree);
    for (std::size_t c = 0; c < slots_.chunkCount(); ++c) {
      const std::int32_t* const chunk = slots_.chunk(c);
      for (std::size_t i = 0, n = slots_.chunkLength(c); i < n; ++i) {
        if (chunk[i] != kFree) visit(chunk[i]);
      }
    }
  }

 private:
  // The mark of a free slot; the unit of that number is held apart.
  static constexpr std::int32_t kFree = std::numeric_limits<std::int32_t>::min();

  static std::size_t homeOf(std::int32_t unit, unsigned shift) {
    return (static_cast<std::uint32_t>(unit) * 0x9E3779B1u) >> shift;
  }
  std::size_t home(std::int32_t unit) const { return homeOf(unit, shift_); }

  // The addressing and the count in locals, so that the loop keeps them in
  // registers.
  template <typename Table>
  void insertAll(const ChunkedArray<std::int32_t>& units, Table table) {
    const unsigned shift = shift_;
    const std::size_t mask = mask_;
    std::size_t size = 0;
    for (std::size_t c = 0; c < units.chunkCount(); ++c) {
      const std::int32_t* const chunk = units.chunk(c);
      for (std::size_t i = 0, n = units.chunkLength(c); i < n; ++i) {
        const std::int32_t unit = chunk[i];
        if (unit == kFree) {
          size += holdsFree_ ? 0 : 1;
          holdsFree_ = true;
          continue;
        }
        std::size_t slot = homeOf(unit, shift);
        while (table[slot] != kFree && table[slot] != unit) slot = (slot + 1) & mask;
        if (table[slot] == kFree) {
          table[slot] = unit;
          ++size;
        }
      }
    }
    size_ += size;
  }

  template <typename Table>
  bool holds(const Table& table, std::int32_t unit) const {
    for (std::size_t slot = home(unit);; slot = (slot + 1) & mask_) {
      const std::int32_t held = table[slot];
      if (held == unit) return true;
      if (held == kFree) return false;
    }
  }

  ChunkedArray<std::int32_t> slots_;
  std::int32_t* flat_ = nullptr;  // slots_'s one chunk, when it has one
  std::size_t mask_ = 0;
  unsigned shift_ = 32;
  std::size_t size_ = 0;
  bool holdsFree_ = false;
};

}  // namespace korvo

#endif  // KORVO_SEARCH_UNIT_SET_H_
