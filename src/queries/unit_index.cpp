#include "queries/unit_index.h"

#include <algorithm>
#include <array>
#include <limits>
#include <new>
#include <utility>

namespace korvo {
namespace {

// Flipping the sign bit makes unsigned order of the patterns signed order of
// the numbers.
constexpr std::uint32_t kSignBit = 0x80000000u;

// Ranks are found by sorting (key << 32 | position) on the key, in three
// least-significant-digit passes of up to 11 bits.
constexpr int kDigitBits = 11;
constexpr int kPasses = 3;
constexpr std::size_t kBuckets = std::size_t{1} << kDigitBits;

int digitShift(int pass) { return 32 + pass * kDigitBits; }

std::size_t digitOf(std::uint64_t item, int pass) {
  return static_cast<std::size_t>(item >> digitShift(pass)) & (kBuckets - 1);
}

// Sorts `items` stably by their upper 32 bits. `scratch` must have the same
// size; either vector may end up holding the result, which is left in `items`.
void sortByKey(std::vector<std::uint64_t>& items, std::vector<std::uint64_t>& scratch) {
  std::array<std::array<std::uint32_t, kBuckets>, kPasses> counts{};
  for (std::uint64_t item : items) {
    for (int pass = 0; pass < kPasses; ++pass) ++counts[pass][digitOf(item, pass)];
  }
  const std::size_t n = items.size();
  for (int pass = 0; pass < kPasses; ++pass) {
    auto& count = counts[pass];
    // A digit that all items share leaves the order as it is.
    if (std::find(count.begin(), count.end(), n) != count.end()) continue;
    std::uint32_t start = 0;
    for (std::uint32_t& c : count) start += std::exchange(c, start);
    for (std::uint64_t item : items) scratch[count[digitOf(item, pass)]++] = item;
    items.swap(scratch);
  }
}

}  // namespace

UnitIndex UnitIndex::build(std::span<std::uint32_t> units, std::int32_t low,
                           std::int32_t high) {
  if (units.size() > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  UnitIndex index;
  if (units.empty()) return index;

  const std::uint64_t range = static_cast<std::uint64_t>(std::int64_t{high} - low) + 1;
  if (range <= kOffsetTableSpread * units.size() + 64 &&
      range <= std::numeric_limits<std::uint32_t>::max()) {
    index.base_ = low;
    index.size_ = static_cast<std::uint32_t>(range);
    return index;
  }

  std::vector<std::uint64_t> items(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    items[i] = (std::uint64_t{units[i] ^ kSignBit} << 32) | i;
  }
  {
    std::vector<std::uint64_t> scratch(items.size());
    sortByKey(items, scratch);
  }
  auto unitOfKey = [](std::uint64_t key) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(key) ^ kSignBit);
  };
  std::uint32_t id = 0;
  std::uint64_t previousKey = items.front() >> 32;
  index.sorted_.push_back(unitOfKey(previousKey));
  for (std::uint64_t item : items) {
    const std::uint64_t key = item >> 32;
    if (key != previousKey) {
      previousKey = key;
      ++id;
      index.sorted_.push_back(unitOfKey(key));
    }
    units[static_cast<std::size_t>(item & 0xffffffffu)] = id;
  }
  index.size_ = id + 1;
  return index;
}

std::optional<std::uint32_t> UnitIndex::find(std::int32_t unit) const {
  if (sorted_.empty()) {
    const std::int64_t offset = std::int64_t{unit} - base_;
    if (offset < 0 || offset >= std::int64_t{size_}) return std::nullopt;
    return static_cast<std::uint32_t>(offset);
  }
  auto at = std::lower_bound(sorted_.begin(), sorted_.end(), unit);
  if (at == sorted_.end() || *at != unit) return std::nullopt;
  return static_cast<std::uint32_t>(at - sorted_.begin());
}

}  // namespace korvo
