// UnitFilter: a quick "surely not" for a set of unit numbers, so that a
// pass over every link tests most units with one bit and looks up only the
// few that may be in the set (the passes' frontiers, the grouped wave's
// start units).
//
// One bit per hash of a unit number, about 256 bits per unit and at most
// 2^20 bits (128 KiB, within a second-level cache). Every unit that passes
// costs a probe of a table, so false hits must be rare: below one in 200
// units tested while the filter is no fuller than that, or few beside the
// units added when the tests are few. One bit keeps the test to a
// multiply, a load and a bit test. An empty filter holds nothing.
//
// Example:
//   UnitFilter filter;
//   filter.reset(units.size(), links.size());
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

class UnitFilter {
 public:
  // Empties the filter and sizes it for about `units` units, to be tested
  // about `tests` times: 256 bits a unit, but no more than 4 bits a test
  // (the false hits then cost a probe for at most a quarter of the units
  // added, less than the bits would cost to clear and fault in), a power of
  // two from 4096 to 2^20 and no more than `maxBits` (at least 4096).
  // Throws std::bad_alloc.
  //
  // `hash` picks one of two hashes (0 or 1): a unit that shares a slot with
  // another under one seldom does under the other, so two filters of one
  // set by different hashes let through few units that neither holds.
  void reset(std::size_t units, std::uint64_t tests = kMaxBits, std::uint64_t maxBits = kMaxBits,
             unsigned hash = 0) {
    multiplier_ = hash == 0 ? 0x9E3779B1u : 0x85EBCA77u;
    const std::uint64_t want = std::min(std::uint64_t{units} * 256, 4 * tests);
    const std::uint64_t bits = std::bit_ceil(
        std::clamp<std::uint64_t>(want, 4096, std::clamp<std::uint64_t>(maxBits, 4096, kMaxBits)));
    shift_ = 32 - static_cast<unsigned>(std::countr_zero(bits));
    words_.assign(static_cast<std::size_t>((std::uint64_t{1} << (32 - shift_)) / 64), 0);
  }
  void add(std::int32_t unit) { setSlot(words_.data(), slot(unit)); }
  // Adds `units[0 .. count)`, with the table's addressing held in locals
  // (a store into the table might otherwise alias a count of the caller's).
  void addAll(const std::int32_t* units, std::size_t count) {
    std::uint64_t* const words = words_.data();
    const std::uint32_t multiplier = multiplier_;
    const unsigned shift = shift_;
    for (std::size_t i = 0; i < count; ++i) setSlot(words, slotOf(units[i], multiplier, shift));
  }
  // 1 when `unit` may have been added, 0 when it surely was not.
  std::uint32_t mayHold(std::int32_t unit) const {
    const std::uint32_t h = slot(unit);
    return static_cast<std::uint32_t>((words_[h >> 6] >> (h & 63)) & 1);
  }

  // For loops that test several units at once: bit h of the table is slot
  // h, and a unit's slot is the top 32 - shift() bits of its number times
  // multiplier() (mod 2^32).
  const std::uint8_t* table() const { return reinterpret_cast<const std::uint8_t*>(words_.data()); }
  unsigned shift() const { return shift_; }
  std::uint32_t multiplier() const { return multiplier_; }

 private:
  static constexpr std::uint64_t kMaxBits = std::uint64_t{1} << 20;
  // The high bits of a multiplicative hash.
  static std::uint32_t slotOf(std::int32_t unit, std::uint32_t multiplier, unsigned shift) {
    return (static_cast<std::uint32_t>(unit) * multiplier) >> shift;
  }
  std::uint32_t slot(std::int32_t unit) const { return slotOf(unit, multiplier_, shift_); }
  static void setSlot(std::uint64_t* words, std::uint32_t h) {
    words[h >> 6] |= std::uint64_t{1} << (h & 63);
  }

  std::vector<std::uint64_t> words_;
  unsigned shift_ = 20;
  std::uint32_t multiplier_ = 0x9E3779B1u;
};

}  // namespace korvo

#endif  // KORVO_SEARCH_UNIT_FILTER_H_
