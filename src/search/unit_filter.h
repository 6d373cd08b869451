// UnitFilter: a quick "surely not" for a set of unit numbers, so that a
// pass over every link tests most units with one bit and looks up only the
// few that may be in the set (the passes' frontiers, the grouped wave's
// start units). SmallUnitFilter: the same for at most 128 units, with a byte
// per slot, which a pass tests in three instructions.
//
// One bit per hash of a unit number, about 256 bits per unit and at most
// 2^20 bits (128 KiB, within a second-level cache). Every unit that passes
// costs a probe of a table, so false hits must be rare: below one in 200
// units tested while the filter is no fuller than that. One bit keeps the
// test to a multiply, a load and a bit test, with no shift by a variable
// amount. An empty filter holds nothing.
//
// Example:
//   UnitFilter filter;
//   filter.reset(units.size());
//   for (std::int32_t u : units) filter.add(u);
//   if (filter.mayHold(x)) lookUp(x);
#ifndef KORVO_SEARCH_UNIT_FILTER_H_
#define KORVO_SEARCH_UNIT_FILTER_H_

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvo {
namespace filter_internal {

// The slot of `unit` among 2^(32 - shift) slots: the high bits of a
// multiplicative hash.
inline std::uint32_t slotOf(std::int32_t unit, unsigned shift) {
  return (static_cast<std::uint32_t>(unit) * 0x9E3779B1u) >> shift;
}

// The shift for about 256 slots a unit, a power of two from 4096 to
// `maxSlots`.
inline unsigned shiftFor(std::size_t units, std::uint64_t maxSlots) {
  const std::uint64_t want = std::uint64_t{units} * 256;
  const std::uint64_t slots = std::bit_ceil(std::clamp<std::uint64_t>(want, 4096, maxSlots));
  return 32 - static_cast<unsigned>(std::countr_zero(slots));
}

}  // namespace filter_internal

class UnitFilter {
 public:
  // Empties the filter and sizes it for about `units` units. Throws
  // std::bad_alloc.
  void reset(std::size_t units) {
    shift_ = filter_internal::shiftFor(units, kMaxBits);
    words_.assign(static_cast<std::size_t>((std::uint64_t{1} << (32 - shift_)) / 64), 0);
  }
  void add(std::int32_t unit) {
    const std::uint32_t h = slot(unit);
    words_[h >> 6] |= std::uint64_t{1} << (h & 63);
  }
  // 1 when `unit` may have been added, 0 when it surely was not.
  std::uint32_t mayHold(std::int32_t unit) const {
    const std::uint32_t h = slot(unit);
    return static_cast<std::uint32_t>((words_[h >> 6] >> (h & 63)) & 1);
  }

 private:
  static constexpr std::uint64_t kMaxBits = std::uint64_t{1} << 20;
  std::uint32_t slot(std::int32_t unit) const { return filter_internal::slotOf(unit, shift_); }

  std::vector<std::uint64_t> words_;
  unsigned shift_ = 20;
};

class SmallUnitFilter {
 public:
  // Up to this many units the slots fit a first-level cache at 256 a unit
  // (the bits of a UnitFilter do so up to a thousand units, and cost a few
  // steps more a test, not a wait for the second-level cache).
  static constexpr std::size_t kMaxUnits = 128;

  // Empties the filter and sizes it for `units` units (at most kMaxUnits).
  // Throws std::bad_alloc.
  void reset(std::size_t units) {
    shift_ = filter_internal::shiftFor(units, kMaxSlots);
    slots_.assign(static_cast<std::size_t>(std::uint64_t{1} << (32 - shift_)), 0);
  }
  void add(std::int32_t unit) { slots_[slot(unit)] = 1; }
  std::uint32_t mayHold(std::int32_t unit) const { return slots_[slot(unit)]; }

 private:
  static constexpr std::uint64_t kMaxSlots = std::uint64_t{1} << 15;
  std::uint32_t slot(std::int32_t unit) const { return filter_internal::slotOf(unit, shift_); }

  std::vector<std::uint8_t> slots_;
  unsigned shift_ = 20;
};

}  // namespace korvo

#endif  // KORVO_SEARCH_UNIT_FILTER_H_
