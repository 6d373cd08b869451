// UnitIndex: dense ids for the unit numbers that one path search touches, so
// that its per-unit working data can live in plain arrays.
//
// Ids keep the ascending signed order of the unit numbers: comparing two ids
// compares their units. When the numbers span a range not much wider than
// their count, an id is the offset from the smallest number (an offset table:
// a number inside the range that was not in the set still has an id, one that
// nothing refers to); otherwise the numbers are radix-sorted and an id is a
// number's rank among the distinct ones.
//
// Example:
//   std::vector<std::uint32_t> units = {bits(7), bits(-3), bits(7)};
//   UnitIndex index = UnitIndex::build(units, -3, 7);  // an offset table
//   units[0] - index.bias() == 10;  index.unitAt(10) == 7;  index.find(-3) == 0;
#ifndef KORVO_QUERIES_UNIT_INDEX_H_
#define KORVO_QUERIES_UNIT_INDEX_H_

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace korvo {

class UnitIndex {
 public:
  // An offset table is used while its range holds at most this many slots
  // per number given (plus a small constant).
  static constexpr std::uint64_t kOffsetTableSpread = 2;

  // Gives every distinct unit number in `units` its id. Elements hold unit
  // numbers as their 32-bit patterns (static_cast<std::uint32_t>(unit)), and
  // `low` and `high` must be the smallest and the largest of them (unused
  // when `units` is empty). Afterwards each element e stands for the id
  // e - bias(), modulo 2^32: an offset table leaves the elements as they are,
  // a ranked index replaces each by its id and has a bias of 0. Throws
  // std::bad_alloc, also when `units` has more than 2^32 - 1 elements;
  // `units` is then unspecified.
  static UnitIndex build(std::span<std::uint32_t> units, std::int32_t low, std::int32_t high);

  // What to subtract from an element of `units`, after build(), to get its id.
  std::uint32_t bias() const { return sorted_.empty() ? static_cast<std::uint32_t>(base_) : 0; }

  // One past the largest id.
  std::uint32_t size() const { return size_; }

  // The unit number whose id is `id`; `id` must be below size().
  std::int32_t unitAt(std::uint32_t id) const {
    return sorted_.empty() ? static_cast<std::int32_t>(static_cast<std::uint32_t>(base_) + id)
                           : sorted_[id];
  }

  // The id of `unit`, or none when it has none (it was not given).
  std::optional<std::uint32_t> find(std::int32_t unit) const;

  // True when ids are offsets from the smallest number.
  bool isOffsetTable() const { return sorted_.empty(); }

 private:
  std::int32_t base_ = 0;            // offset table: the smallest number
  std::uint32_t size_ = 0;
  std::vector<std::int32_t> sorted_;  // ranked: the distinct numbers, ascending
};

}  // namespace korvo

#endif  // KORVO_QUERIES_UNIT_INDEX_H_
