// WaveIndex in each of its forms and both ways of hashing: once sealed,
// every number given has an id below size(), duplicates share one, distinct
// numbers get distinct ids, find() knows exactly which numbers have one,
// and the hashed numbers are visited once each with their ids. Counts kept
// by place land on the ids as seal() moves them; a table that fills is made
// again larger; an index of the same shape gives the same ids again.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "search/wave_index.h"

namespace korvo {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

using Hashing = WaveIndex::Hashing;

const char* nameOf(Hashing hashing) { return hashing == Hashing::kOrdered ? "in order" : "ranked"; }

// Inserts `units` as the grouping does: counting each occurrence by place,
// making the table again larger while it fills, then sealing with the
// counts moved to the ids. Returns the counts by id.
std::vector<std::uint32_t> insertAndSeal(WaveIndex* index, const std::vector<std::int32_t>& units) {
  std::vector<std::uint32_t> counts;
  for (;;) {
    counts.assign(index->placeCount(), 0);
    for (std::int32_t unit : units) {
      const std::uint32_t place = index->insert(unit);
      if (place == kNoId) {
        EXPECT_TRUE(index->full());
        continue;
      }
      EXPECT_LT(place, index->placeCount()) << unit;
      ++counts[place];
    }
    if (!index->full()) break;
    index->growEmpty();
  }
  index->seal([&](std::uint32_t place, std::uint32_t id) {
    EXPECT_LT(id, place);
    counts[id] = counts[place];
  });
  counts.resize(index->size());
  return counts;
}

// The hashed numbers as forEachHashed() visits them, each once.
std::map<std::int32_t, std::uint32_t> hashedNumbers(const WaveIndex& index) {
  std::map<std::int32_t, std::uint32_t> visited;
  index.forEachHashed(
      [&](std::int32_t unit, std::uint32_t id) {
        EXPECT_TRUE(visited.emplace(unit, id).second) << unit;
      },
      [](std::uint32_t) {});
  return visited;
}

// Ids are dense past the dense range, one per distinct number, find()
// agrees with idOf(), each id's count is its number's occurrences, and
// the hashed numbers are visited with their ids.
void expectSealed(const WaveIndex& index, const std::vector<std::int32_t>& units,
                  const std::vector<std::uint32_t>& counts) {
  std::map<std::int32_t, std::uint32_t> occurrences;
  for (std::int32_t unit : units) ++occurrences[unit];
  std::size_t hashed = 0;
  std::set<std::uint32_t> ids;
  for (const auto& [unit, times] : occurrences) {
    const std::uint32_t id = index.idOf(unit);
    ASSERT_LT(id, index.size()) << unit;
    EXPECT_EQ(index.find(unit), id) << unit;
    EXPECT_EQ(counts[id], times) << unit;
    ids.insert(id);
    hashed += index.inDenseRange(unit) ? 0 : 1;
  }
  EXPECT_EQ(ids.size(), occurrences.size());
  EXPECT_EQ(index.size(), index.denseSize() + hashed);
  const std::map<std::int32_t, std::uint32_t> visited = hashedNumbers(index);
  EXPECT_EQ(visited.size(), hashed);
  for (const auto& [unit, id] : visited) EXPECT_EQ(index.find(unit), id) << unit;
}

TEST(WaveIndexTest, HashedIdsAreDenseBothWays) {
  struct Case {
    std::string name;
    std::vector<std::int32_t> units;
  };
  std::mt19937 rng(11);
  std::vector<std::int32_t> many;
  for (int i = 0; i < 3000; ++i) many.push_back(static_cast<std::int32_t>(rng()));
  for (int i = 0; i < 400; ++i) many.push_back(many[static_cast<std::size_t>(i) * 7]);
  // Numbers that share their home slot's neighbourhood: consecutive ones.
  for (std::int32_t i = -300; i < 300; ++i) many.push_back(i);
  const Case cases[] = {
      {"one unit", {5}},
      {"duplicates", {7, -3, 7, 0, -3, 12}},
      // kMin is the mark of a free ranked slot: it is held apart.
      {"both extremes", {kMax, kMin, 0, kMin, -1}},
      {"the free mark alone", {kMin}},
      {"thousands, past the estimate", many},
  };
  for (const Case& c : cases) {
    for (Hashing hashing : {Hashing::kOrdered, Hashing::kRanked}) {
      for (std::size_t chunkBytes : {std::size_t{4}, std::size_t{64}, kDefaultChunkBytes}) {
        SCOPED_TRACE(c.name + ", " + nameOf(hashing) + ", chunk bytes " +
                     std::to_string(chunkBytes));
        WaveIndex index = WaveIndex::hashed(hashing, 10, chunkBytes);
        const std::vector<std::uint32_t> counts = insertAndSeal(&index, c.units);
        expectSealed(index, c.units, counts);
        EXPECT_EQ(index.find(kMin + 1), std::nullopt);
        EXPECT_EQ(index.find(kMax - 1), std::nullopt);
      }
    }
  }
}

TEST(WaveIndexTest, IdsFollowInsertionInOrderAndSlotsRanked) {
  const std::vector<std::int32_t> units = {40, -7, kMax, 3, 40, kMin, 9};
  WaveIndex ordered = WaveIndex::hashed(Hashing::kOrdered, 8, 64);
  insertAndSeal(&ordered, units);
  EXPECT_EQ(ordered.idOf(40), 0u);
  EXPECT_EQ(ordered.idOf(-7), 1u);
  EXPECT_EQ(ordered.idOf(kMin), 4u);
  EXPECT_EQ(ordered.idOf(9), 5u);

  WaveIndex ranked = WaveIndex::hashed(Hashing::kRanked, 8, 64);
  insertAndSeal(&ranked, units);
  std::vector<std::uint32_t> visitedIds;
  ranked.forEachHashed([&](std::int32_t, std::uint32_t id) { visitedIds.push_back(id); },
                       [](std::uint32_t) {});
  // Visited in order of id, kMin (held apart) last.
  const std::vector<std::uint32_t> inOrder = {0, 1, 2, 3, 4, 5};
  EXPECT_EQ(visitedIds, inOrder);
  EXPECT_EQ(ranked.idOf(kMin), 5u);
}

TEST(WaveIndexTest, SameShapeSameOrderSameIds) {
  std::mt19937 rng(5);
  std::vector<std::int32_t> units;
  for (int i = 0; i < 500; ++i) units.push_back(static_cast<std::int32_t>(rng() % 2000) - 1000);
  units.push_back(kMin);
  for (Hashing hashing : {Hashing::kOrdered, Hashing::kRanked}) {
    SCOPED_TRACE(nameOf(hashing));
    // Made for too few, so that it is made again larger first.
    WaveIndex first = WaveIndex::withDenseRange(hashing, 0, 99, 16, 64);
    insertAndSeal(&first, units);
    WaveIndex again = WaveIndex::like(first.shape());
    for (std::int32_t unit : units) EXPECT_NE(again.insert(unit), kNoId);
    EXPECT_FALSE(again.full());
    again.seal([](std::uint32_t, std::uint32_t) {});
    EXPECT_EQ(again.size(), first.size());
    for (std::int32_t unit : units) EXPECT_EQ(again.idOf(unit), first.idOf(unit)) << unit;
  }
}

TEST(WaveIndexTest, OffsetTableFindsOnlyItsRange) {
  const WaveIndex table = WaveIndex::offsetTable(10, 12);
  EXPECT_TRUE(table.isOffsetTable());
  EXPECT_EQ(table.size(), 3u);
  EXPECT_EQ(table.placeCount(), 3u);
  EXPECT_EQ(table.idOf(10), 0u);
  EXPECT_EQ(table.find(11), 1u);  // inside the range: an id that nothing uses
  EXPECT_EQ(table.find(9), std::nullopt);
  EXPECT_EQ(table.find(13), std::nullopt);
  EXPECT_EQ(table.find(kMin), std::nullopt);
  EXPECT_EQ(table.hashedBytes(), 0u);

  const WaveIndex negative = WaveIndex::offsetTable(kMin, kMin + 4);
  EXPECT_EQ(negative.idOf(kMin + 4), 4u);
  EXPECT_EQ(negative.find(kMax), std::nullopt);
}

TEST(WaveIndexTest, DenseRangeBesideHashedNumbers) {
  for (Hashing hashing : {Hashing::kOrdered, Hashing::kRanked}) {
    for (std::size_t chunkBytes : {std::size_t{8}, kDefaultChunkBytes}) {
      SCOPED_TRACE(std::string(nameOf(hashing)) + ", chunk bytes " + std::to_string(chunkBytes));
      WaveIndex index = WaveIndex::withDenseRange(hashing, -2, 5, 2, chunkBytes);
      EXPECT_FALSE(index.isOffsetTable());
      EXPECT_EQ(index.insert(5), 7u);  // inside: its offset
      std::vector<std::int32_t> units = {5, 0, -2};
      // Outside the range, across growth; kMin among them.
      for (std::int32_t i = 0; i < 300; ++i) units.push_back(i % 2 == 0 ? kMin + i : 6 + i);
      const std::vector<std::uint32_t> counts = insertAndSeal(&index, units);
      expectSealed(index, units, counts);
      EXPECT_EQ(index.idOf(-2), 0u);
      EXPECT_EQ(index.idOf(3), 5u);  // in the range though never inserted
      EXPECT_EQ(index.size(), 8u + 300u);
      for (std::int32_t i = 0; i < 300; ++i) {
        EXPECT_GE(index.idOf(units[3 + static_cast<std::size_t>(i)]), 8u);
      }
      EXPECT_EQ(index.find(6), std::nullopt);
      EXPECT_EQ(index.find(-3), std::nullopt);
      EXPECT_EQ(index.find(kMax), std::nullopt);
      EXPECT_EQ(index.find(kMin + 1), std::nullopt);
    }
  }
}

}  // namespace
}  // namespace korvo
