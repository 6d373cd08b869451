// UnitIndex: every number given has an id below size(), duplicates share
// one, distinct numbers get distinct ids in order of insertion, and find()
// knows exactly which numbers have one, also across its growth and with
// chunks of a few slots; its slots visited hold each number once.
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

// Numbers whose home bucket is 0's in the smallest table fill it and spill
// into the next ones; 0 is also a free slot's number, so it must be told
// from a free slot wherever it lies, or is not.
TEST(UnitIndexTest, NumbersSharingAHomeBucketSpillOver) {
  std::vector<std::int32_t> sameHome;
  const std::size_t zeroHome = homeSlot(0, UnitIndex::kMinBuckets);
  for (std::int32_t unit = 1; sameHome.size() < 22; ++unit) {
    if (homeSlot(unit, UnitIndex::kMinBuckets) == zeroHome) sameHome.push_back(unit);
  }
  const std::int32_t absent = sameHome.back();
  sameHome.pop_back();
  struct Case {
    std::string name;
    std::size_t zeroAt;  // sameHome.size(): no 0
  };
  const Case cases[] = {
      {"0 first", 0}, {"0 in the second bucket", 10}, {"0 last", 20}, {"no 0", 21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::int32_t> units = sameHome;
    if (c.zeroAt < units.size()) units[c.zeroAt] = 0;
    const UnitIndex index = hashedOf(units, 2, 64);
    expectDenseIds(index, units);
    EXPECT_EQ(index.find(absent), std::nullopt);
    if (c.zeroAt == units.size()) {
      EXPECT_EQ(index.find(0), std::nullopt);
    }
  }
}

TEST(UnitIndexTest, FindsOnlyGivenUnits) {
  const UnitIndex hashed = hashedOf({kMin, 0, kMax}, 3, 64);
  EXPECT_EQ(hashed.size(), 3u);
  EXPECT_EQ(hashed.find(1), std::nullopt);
  EXPECT_EQ(hashed.find(kMax - 1), std::nullopt);
  EXPECT_EQ(hashed.find(kMin + 1), std::nullopt);
}

}  // namespace
}  // namespace korvo
