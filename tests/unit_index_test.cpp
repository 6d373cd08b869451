// UnitIndex in each of its forms: every number given has an id below
// size(), duplicates share one, distinct numbers get distinct ids in order
// of insertion, and find() knows exactly which numbers have one; a hashed
// index also across its growth and with chunks of a few slots, and its
// slots visited hold each hashed number once.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "search/unit_index.h"

namespace korvo {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

UnitIndex hashedOf(const std::vector<std::int32_t>& units, std::size_t expected,
                   std::size_t chunkBytes) {
  UnitIndex index = UnitIndex::hashed(expected, chunkBytes);
  for (std::int32_t unit : units) {
    const std::uint32_t before = index.size();
    const std::optional<std::uint32_t> had = index.find(unit);
    const std::uint32_t id = index.insert(unit);
    EXPECT_EQ(id, had ? *had : before) << unit;
  }
  return index;
}

// The hashed numbers as forEachHashed() visits them, each once.
std::map<std::int32_t, std::uint32_t> hashedNumbers(const UnitIndex& index) {
  std::map<std::int32_t, std::uint32_t> visited;
  index.forEachHashed([&](std::int32_t unit, std::uint32_t id) {
    EXPECT_TRUE(visited.emplace(unit, id).second) << unit;
  });
  return visited;
}

// Ids are dense, one per distinct number, and find() agrees with idOf();
// the slots hold every number with its id.
void expectDenseIds(const UnitIndex& index, const std::vector<std::int32_t>& units) {
  const std::set<std::int32_t> distinct(units.begin(), units.end());
  ASSERT_EQ(index.size(), distinct.size());
  std::set<std::uint32_t> ids;
  for (std::int32_t unit : distinct) {
    const std::uint32_t id = index.idOf(unit);
    ASSERT_LT(id, index.size());
    EXPECT_EQ(index.find(unit), id);
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), distinct.size());
  const std::map<std::int32_t, std::uint32_t> visited = hashedNumbers(index);
  EXPECT_EQ(visited.size(), distinct.size());
  for (const auto& [unit, id] : visited) EXPECT_EQ(index.find(unit), id) << unit;
}

TEST(UnitIndexTest, HashedIdsAreDense) {
  struct Case {
    std::string name;
    std::vector<std::int32_t> units;
  };
  const Case cases[] = {
      {"one unit", {5}},
      {"duplicates", {7, -3, 7, 0, -3, 12}},
      {"both extremes", {kMax, kMin, 0, kMin, -1}},
      {"zero alone", {0}},
  };
  for (const Case& c : cases) {
    for (std::size_t chunkBytes : {std::size_t{4}, std::size_t{64}, kDefaultChunkBytes}) {
      SCOPED_TRACE(c.name + ", chunk bytes " + std::to_string(chunkBytes));
      expectDenseIds(hashedOf(c.units, c.units.size(), chunkBytes), c.units);
    }
  }
}

TEST(UnitIndexTest, HashedGrowsPastItsEstimate) {
  std::mt19937 rng(7);
  std::vector<std::int32_t> units;
  for (int i = 0; i < 20000; ++i) units.push_back(static_cast<std::int32_t>(rng()));
  for (int i = 0; i < 500; ++i) units.push_back(units[static_cast<std::size_t>(i) * 13]);
  // Numbers that share their home slot's neighbourhood: consecutive ones.
  for (std::int32_t i = -300; i < 300; ++i) units.push_back(i);
  expectDenseIds(hashedOf(units, 10, 256), units);

  // Made room for at once midway: the ids given so far stay.
  const std::vector<std::int32_t> first(units.begin(), units.begin() + 100);
  UnitIndex index = hashedOf(first, 10, 256);
  std::vector<std::uint32_t> ids;
  for (std::int32_t unit : first) ids.push_back(index.idOf(unit));
  index.reserve(units.size());
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(index.find(first[i]), ids[i]);
  for (std::int32_t unit : units) index.insert(unit);
  expectDenseIds(index, units);
}

TEST(UnitIndexTest, FindsOnlyGivenUnits) {
  const UnitIndex table = UnitIndex::offsetTable(10, 12);
  EXPECT_TRUE(table.isOffsetTable());
  EXPECT_EQ(table.size(), 3u);
  EXPECT_EQ(table.idOf(10), 0u);
  EXPECT_EQ(table.find(11), 1u);  // inside the range: an id that nothing uses
  EXPECT_EQ(table.find(9), std::nullopt);
  EXPECT_EQ(table.find(13), std::nullopt);
  EXPECT_EQ(table.find(kMin), std::nullopt);

  const UnitIndex negative = UnitIndex::offsetTable(kMin, kMin + 4);
  EXPECT_EQ(negative.idOf(kMin + 4), 4u);
  EXPECT_EQ(negative.find(kMax), std::nullopt);

  const UnitIndex hashed = hashedOf({kMin, 0, kMax}, 3, 64);
  EXPECT_FALSE(hashed.isOffsetTable());
  EXPECT_EQ(hashed.size(), 3u);
  EXPECT_EQ(hashed.find(1), std::nullopt);
  EXPECT_EQ(hashed.find(kMax - 1), std::nullopt);
  EXPECT_EQ(hashed.find(kMin + 1), std::nullopt);
}

TEST(UnitIndexTest, DenseRangeBesideHashedNumbers) {
  for (std::size_t chunkBytes : {std::size_t{8}, kDefaultChunkBytes}) {
    SCOPED_TRACE("chunk bytes " + std::to_string(chunkBytes));
    UnitIndex index = UnitIndex::withDenseRange(-2, 5, 2, chunkBytes);
    EXPECT_FALSE(index.isOffsetTable());
    EXPECT_EQ(index.size(), 8u);
    EXPECT_EQ(index.idOf(-2), 0u);
    EXPECT_EQ(index.insert(5), 7u);  // inside: no new id
    EXPECT_EQ(index.find(0), 2u);
    EXPECT_EQ(index.find(6), std::nullopt);
    EXPECT_EQ(index.find(-3), std::nullopt);
    // Outside the range: hashed ids after the range's, across growth.
    std::vector<std::int32_t> units;
    for (std::int32_t i = 0; i < 300; ++i) units.push_back(i % 2 == 0 ? kMin + i : 6 + i);
    for (std::size_t i = 0; i < units.size(); ++i) {
      EXPECT_EQ(index.insert(units[i]), 8 + i) << units[i];
    }
    EXPECT_EQ(index.insert(kMin + 4), 12u);  // units[4]
    for (std::size_t i = 0; i < units.size(); ++i) {
      EXPECT_EQ(index.find(units[i]), 8 + i);
      EXPECT_EQ(index.idOf(units[i]), 8 + i);
    }
    EXPECT_EQ(index.idOf(3), 5u);
    // Only the numbers outside the range are in the slots.
    const std::map<std::int32_t, std::uint32_t> visited = hashedNumbers(index);
    EXPECT_EQ(visited.size(), units.size());
    for (std::size_t i = 0; i < units.size(); ++i) EXPECT_EQ(visited.at(units[i]), 8 + i);
    EXPECT_EQ(index.find(kMax), std::nullopt);
    EXPECT_EQ(index.find(kMin + 1), std::nullopt);
  }
}

}  // namespace
}  // namespace korvo
