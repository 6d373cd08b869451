// UnitIndex in both of its forms: ids keep signed unit order, duplicates
// share an id, and find() knows exactly which numbers have one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "queries/unit_index.h"

namespace korvo {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

std::vector<std::uint32_t> patterns(const std::vector<std::int32_t>& units) {
  std::vector<std::uint32_t> bits;
  for (std::int32_t unit : units) bits.push_back(static_cast<std::uint32_t>(unit));
  return bits;
}

// Builds the index of `units` and turns the elements into their ids.
UnitIndex buildIds(const std::vector<std::int32_t>& units, std::vector<std::uint32_t>* ids) {
  *ids = patterns(units);
  const std::int32_t low = units.empty() ? 0 : *std::min_element(units.begin(), units.end());
  const std::int32_t high = units.empty() ? 0 : *std::max_element(units.begin(), units.end());
  UnitIndex index = UnitIndex::build(*ids, low, high);
  for (std::uint32_t& id : *ids) id -= index.bias();
  return index;
}

// Every element must map to an id whose unit is the element, ids must
// follow unit order, and find() must agree.
void expectRenumbered(const std::vector<std::int32_t>& units, bool offsetTable) {
  std::vector<std::uint32_t> ids;
  const UnitIndex index = buildIds(units, &ids);
  EXPECT_EQ(index.isOffsetTable(), offsetTable);
  ASSERT_EQ(ids.size(), units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    ASSERT_LT(ids[i], index.size());
    EXPECT_EQ(index.unitAt(ids[i]), units[i]);
    EXPECT_EQ(index.find(units[i]), ids[i]);
    for (std::size_t j = 0; j < units.size(); ++j) {
      EXPECT_EQ(ids[i] < ids[j], units[i] < units[j]) << units[i] << " and " << units[j];
    }
  }
}

TEST(UnitIndexTest, KeepsUnitOrder) {
  struct Case {
    std::string name;
    std::vector<std::int32_t> units;
    bool offsetTable;
  };
  const Case cases[] = {
      {"one unit", {5}, true},
      {"dense with duplicates", {7, -3, 7, 0, -3, 12}, true},
      {"around zero", {-1, 0, 1}, true},
      {"far apart", {1000000000, -1000000000, 3, 1000000000, 3}, false},
      {"both extremes", {kMax, kMin, 0, kMin}, false},
      {"extremes only", {kMax, kMin}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectRenumbered(c.units, c.offsetTable);
  }
}

TEST(UnitIndexTest, RanksAreDenseAndSortedOverManyUnits) {
  std::mt19937 rng(7);
  std::vector<std::int32_t> units;
  for (int i = 0; i < 20000; ++i) units.push_back(static_cast<std::int32_t>(rng()));
  for (int i = 0; i < 500; ++i) units.push_back(units[static_cast<std::size_t>(i) * 13]);
  std::vector<std::uint32_t> ids;
  const UnitIndex index = buildIds(units, &ids);
  ASSERT_FALSE(index.isOffsetTable());
  for (std::uint32_t id = 1; id < index.size(); ++id) {
    ASSERT_LT(index.unitAt(id - 1), index.unitAt(id));
  }
  for (std::size_t i = 0; i < units.size(); ++i) ASSERT_EQ(index.unitAt(ids[i]), units[i]);
}

TEST(UnitIndexTest, FindsOnlyNumberedUnits) {
  std::vector<std::uint32_t> ids;
  const UnitIndex table = buildIds({10, 12}, &ids);
  EXPECT_EQ(table.find(11), 1u);  // inside the range: an id that nothing uses
  EXPECT_EQ(table.find(9), std::nullopt);
  EXPECT_EQ(table.find(13), std::nullopt);
  EXPECT_EQ(table.find(kMin), std::nullopt);

  const UnitIndex ranked = buildIds({kMin, 0, kMax}, &ids);
  EXPECT_EQ(ranked.size(), 3u);
  EXPECT_EQ(ranked.find(1), std::nullopt);
  EXPECT_EQ(ranked.find(kMax - 1), std::nullopt);

  const UnitIndex empty = buildIds({}, &ids);
  EXPECT_EQ(empty.size(), 0u);
  EXPECT_EQ(empty.find(0), std::nullopt);
}

}  // namespace
}  // namespace korvo
