// UnitSet holds exactly the distinct units it was given and visits each
// once, at either end of the 32-bit range too, the number that marks its
// free slots included; ChunkedArray keeps its elements across
// chunk edges, append(), reserve(), shrink() and moves, and a moved-from array is
// empty.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "search/unit_set.h"
#include "search/way_search_storage.h"

namespace korvo {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

ChunkedArray<std::int32_t> arrayOf(const std::vector<std::int32_t>& units,
                                   std::size_t chunkBytes = kDefaultChunkBytes) {
  ChunkedArray<std::int32_t> array(0, chunkBytes);
  for (std::int32_t unit : units) array.push(unit);
  return array;
}

std::vector<std::int32_t> randomUnits(std::size_t count, std::uint32_t range, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::int32_t> units;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t draw = range == 0 ? rng() : rng() % range;
    units.push_back(static_cast<std::int32_t>(draw));
  }
  return units;
}

TEST(UnitSetTest, HoldsExactlyItsDistinctUnits) {
  struct Case {
    std::string name;
    std::vector<std::int32_t> units;
  };
  const std::vector<Case> cases = {
      {"none", {}},
      {"the free mark alone", {kMin}},
      {"extremes and duplicates", {kMin, 0, kMax, -1, kMin, 0, kMax, 1}},
      {"packed, many duplicates", randomUnits(3000, 1000, 1)},
      {"spread over 32 bits", randomUnits(3000, 0, 2)},
      // Consecutive numbers whose homes crowd one end of the table.
      {"a run of numbers",
       [] {
         std::vector<std::int32_t> run;
         for (std::int32_t u = -500; u < 500; ++u) run.push_back(u);
         return run;
       }()},
      // Narrow ranges at the ends of the numbers.
      {"packed at the lowest numbers", {kMin + 64, kMin, kMin + 5, kMin + 63, kMin + 5}},
      {"packed at the highest numbers", {kMax, kMax - 3, kMax - 64, kMax}},
      {"a span of 64 numbers", {kMin + 63, kMin}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Small chunks put the table's slots in many pieces.
    for (std::size_t chunkBytes : {kDefaultChunkBytes, std::size_t{64}}) {
      const UnitSet set(arrayOf(c.units), chunkBytes);
      const std::set<std::int32_t> distinct(c.units.begin(), c.units.end());
      EXPECT_EQ(set.size(), distinct.size());
      for (std::int32_t unit : distinct) EXPECT_TRUE(set.contains(unit)) << unit;
      for (std::int32_t other : randomUnits(2000, 0, 3)) {
        EXPECT_EQ(set.contains(other), distinct.count(other) != 0) << other;
      }
      for (std::int32_t unit : distinct) {
        for (const std::int64_t next : {std::int64_t{unit} - 1, std::int64_t{unit} + 1}) {
          if (next < kMin || next > kMax) continue;
          const auto neighbour = static_cast<std::int32_t>(next);
          EXPECT_EQ(set.contains(neighbour), distinct.count(neighbour) != 0) << neighbour;
        }
      }
      EXPECT_EQ(set.contains(kMin), distinct.count(kMin) != 0);
      std::multiset<std::int32_t> visited;
      set.forEach([&](std::int32_t unit) { visited.insert(unit); });
      EXPECT_EQ(visited, std::multiset<std::int32_t>(distinct.begin(), distinct.end()));
    }
  }
  const UnitSet none;
  EXPECT_EQ(none.size(), 0u);
  EXPECT_FALSE(none.contains(0));
  EXPECT_FALSE(none.contains(kMin));
}

TEST(ChunkedArrayTest, PushesAcrossChunksReservesAndMoves) {
  // Four elements a chunk: pushes cross chunk edges and the doubling of a
  // chunk in the making.
  const std::size_t chunkBytes = 4 * sizeof(std::uint32_t);
  ChunkedArray<std::uint32_t> array(0, chunkBytes);
  array.reserve(3);
  for (std::uint32_t i = 0; i < 11; ++i) array.push(i);
  array.reserve(100);  // past the first chunk: nothing to do
  array.push(11);
  ASSERT_EQ(array.size(), 12u);
  for (std::uint32_t i = 0; i < 12; ++i) EXPECT_EQ(array[i], i);

  ChunkedArray<std::uint32_t> reserved(0, kDefaultChunkBytes);
  reserved.push(7);
  reserved.reserve(1000);  // keeps what it holds
  for (std::uint32_t i = 0; i < 999; ++i) reserved.push(i);
  ASSERT_EQ(reserved.size(), 1000u);
  EXPECT_EQ(reserved[0], 7u);
  EXPECT_EQ(reserved[999], 998u);

  ChunkedArray<std::uint32_t> moved = std::move(array);
  ASSERT_EQ(moved.size(), 12u);
  // The moved-from array is empty, and what it takes in next is its own.
  EXPECT_EQ(array.size(), 0u);  // NOLINT(bugprone-use-after-move)
  array.reset(0, chunkBytes);
  array.push(100);
  moved.push(12);
  EXPECT_EQ(array.size(), 1u);
  EXPECT_EQ(array[0], 100u);
  for (std::uint32_t i = 0; i < 13; ++i) EXPECT_EQ(moved[i], i);

  ChunkedArray<std::uint32_t> target(0, chunkBytes);
  target.push(5);
  target = std::move(moved);
  EXPECT_EQ(target.size(), 13u);
  EXPECT_EQ(target[12], 12u);
  moved.push(1);  // NOLINT(bugprone-use-after-move): a moved-from array grows anew
  EXPECT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0], 1u);
  EXPECT_EQ(target[0], 0u);
}

TEST(ChunkedArrayTest, AppendFillsEachChunkAndGoesOn) {
  struct Case {
    std::size_t chunkBytes;
    std::size_t before;  // pushed first
    std::size_t count;   // then appended at once
  };
  const Case cases[] = {
      {16, 0, 0},   // nothing
      {16, 0, 3},   // within the first chunk
      {16, 2, 13},  // through the doubling and across two chunk edges
      {16, 4, 4},   // from a chunk's end
      {4, 1, 6},    // a chunk an element
      {kDefaultChunkBytes, 5, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("chunk bytes " + std::to_string(c.chunkBytes) + ", " + std::to_string(c.before) +
                 " + " + std::to_string(c.count));
    ChunkedArray<std::uint32_t> array(0, c.chunkBytes);
    for (std::uint32_t i = 0; i < c.before; ++i) array.push(i);
    std::vector<std::uint32_t> values(c.count);
    for (std::size_t i = 0; i < c.count; ++i) values[i] = 5000 + static_cast<std::uint32_t>(i);
    array.append(values.data(), values.size());
    array.push(9);
    ASSERT_EQ(array.size(), c.before + c.count + 1);
    for (std::uint32_t i = 0; i < c.before; ++i) EXPECT_EQ(array[i], i) << i;
    for (std::size_t i = 0; i < c.count; ++i) EXPECT_EQ(array[c.before + i], values[i]) << i;
    EXPECT_EQ(array[c.before + c.count], 9u);
  }
}

TEST(ChunkedArrayTest, ShrinkKeepsTheFirstElementsAndGrowsOn) {
  struct Case {
    std::size_t chunkBytes;
    std::size_t size;
    std::size_t kept;
  };
  const Case cases[] = {
      {16, 40, 17},  // into the middle of a chunk
      {16, 40, 16},  // at a chunk's end
      {16, 40, 1},   // one element
      {16, 40, 40},  // nothing to give back
      {4, 9, 5},     // a chunk an element
      {kDefaultChunkBytes, 1000, 999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("chunk bytes " + std::to_string(c.chunkBytes) + ", " + std::to_string(c.size) +
                 " -> " + std::to_string(c.kept));
    ChunkedArray<std::uint32_t> array(0, c.chunkBytes);
    for (std::uint32_t i = 0; i < c.size; ++i) array.push(i * 3);
    array.shrink(c.kept);
    ASSERT_EQ(array.size(), c.kept);
    for (std::uint32_t i = 0; i < c.kept; ++i) EXPECT_EQ(array[i], i * 3) << i;
    for (std::uint32_t i = 0; i < 20; ++i) array.push(7000 + i);
    ASSERT_EQ(array.size(), c.kept + 20);
    for (std::uint32_t i = 0; i < c.kept; ++i) EXPECT_EQ(array[i], i * 3) << i;
    for (std::uint32_t i = 0; i < 20; ++i) EXPECT_EQ(array[c.kept + i], 7000 + i) << i;
  }
}

}  // namespace
}  // namespace korvo
