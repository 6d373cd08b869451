// pickArcs, by every loop this processor runs (a link, eight or sixteen at
// a time): each picks exactly the arcs (as arcOf tells them) whose tail, or
// head, its filter may hold, in order, for blocks of every length around
// the links the wide loops take at a time, with arrows of every kind, links
// from a unit to itself, extreme numbers and filters by either hash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "search/link_pick.h"
#include "search/way_ends.h"

namespace korvo {
namespace {

constexpr KeyStream kStreams[] = {KeyStream::kCached, KeyStream::kForward, KeyStream::kBackward};

// The loops this processor runs, the portable one first.
std::vector<PickLoop> loopsHere() {
  std::vector<PickLoop> loops = {PickLoop::kPortable};
  if (widestPickLoop() != PickLoop::kPortable) loops.push_back(PickLoop::kEight);
  if (widestPickLoop() == PickLoop::kSixteen) loops.push_back(PickLoop::kSixteen);
  return loops;
}

testing::Message loopAndStream(PickLoop loop, KeyStream stream) {
  return testing::Message() << "loop " << static_cast<int>(loop) << ", stream "
                            << static_cast<int>(stream);
}

// What pickArcs must write, from the definitions.
std::vector<std::uint32_t> expectedPicks(const std::vector<LinkKey>& keys, const UnitFilter& filter,
                                         bool heads) {
  std::vector<std::uint32_t> picked;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    std::int32_t tail = 0;
    std::int32_t head = 0;
    if (!arcOf(keys[i], &tail, &head)) continue;
    if (filter.mayHold(heads ? head : tail)) picked.push_back(static_cast<std::uint32_t>(i));
  }
  return picked;
}

TEST(LinkPickTest, PicksExactlyTheArcsWhoseEndTheFilterMayHold) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  std::mt19937 random(7);
  // A small pool, so that filters hit often; extremes and negatives in it.
  std::vector<std::int32_t> pool = {kMin, kMax, -1, 0, 1};
  for (int i = 0; i < 60; ++i) pool.push_back(static_cast<std::int32_t>(random()));
  auto unit = [&] { return pool[random() % pool.size()]; };
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 40; ++n) lengths.push_back(n);
  lengths.insert(lengths.end(), {255, 256, 4099});
  for (const bool heads : {false, true}) {
    for (const std::size_t n : lengths) {
      SCOPED_TRACE(testing::Message() << (heads ? "heads" : "tails") << ", " << n << " links");
      std::vector<LinkKey> keys(n);
      for (LinkKey& key : keys) {
        key.unitNumber = unit();
        key.secondUnitNumber = random() % 8 == 0 ? key.unitNumber : unit();
        key.endFlags = static_cast<std::uint8_t>(random() % 4);
      }
      UnitFilter filter;
      // Either hash, so that the wide loop is seen to take the filter's.
      filter.reset(8, 1u << 20, 1u << 20, static_cast<unsigned>((n / (heads ? 2 : 1)) % 2));
      for (int i = 0; i < 8; ++i) filter.add(unit());
      const std::vector<std::uint32_t> want = expectedPicks(keys, filter, heads);
      std::vector<std::uint32_t> picked(n + 1);
      // Streamed keys are asked for ahead, past the block's ends too.
      for (const PickLoop loop : loopsHere()) {
        for (const KeyStream stream : kStreams) {
          const std::size_t got =
              pickArcsWith(loop, keys.data(), n, filter, heads, picked.data(), stream);
          ASSERT_EQ(got, want.size()) << loopAndStream(loop, stream);
          EXPECT_EQ(std::vector<std::uint32_t>(picked.begin(), picked.begin() + got), want)
              << loopAndStream(loop, stream);
        }
      }
      EXPECT_EQ(pickArcs(keys.data(), n, filter, heads, picked.data()), want.size());
    }
  }
  // Report which loops ran, for the log.
  RecordProperty("loops", static_cast<int>(loopsHere().size()));
}

// pickArcsAmong: exactly the arcs whose end is one of one to four units,
// with extreme numbers among them (a vector comparison that treated its
// lanes as unsigned or padded the unused slots with 0 would differ).
TEST(LinkPickTest, PicksExactlyTheArcsWhoseEndIsAmongFewUnits) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  std::mt19937 random(13);
  const std::vector<std::int32_t> pool = {kMin, kMax, -1, 0, 1, 2, 77, -77};
  auto unit = [&] { return pool[random() % pool.size()]; };
  for (const bool heads : {false, true}) {
    for (std::size_t unitCount = 1; unitCount <= kFewUnits; ++unitCount) {
      for (const std::size_t n : {std::size_t{0}, std::size_t{7}, std::size_t{8}, std::size_t{15},
                                  std::size_t{16}, std::size_t{29}, std::size_t{256}}) {
        SCOPED_TRACE(testing::Message() << (heads ? "heads" : "tails") << ", " << unitCount
                                        << " units, " << n << " links");
        std::vector<std::int32_t> units;
        while (units.size() < unitCount) {
          const std::int32_t u = pool[(units.size() * 3 + unitCount) % pool.size()];
          if (std::find(units.begin(), units.end(), u) == units.end()) units.push_back(u);
        }
        std::vector<LinkKey> keys(n);
        for (LinkKey& key : keys) {
          key.unitNumber = unit();
          key.secondUnitNumber = random() % 8 == 0 ? key.unitNumber : unit();
          key.endFlags = static_cast<std::uint8_t>(random() % 4);
        }
        std::vector<std::uint32_t> want;
        for (std::size_t i = 0; i < n; ++i) {
          std::int32_t tail = 0;
          std::int32_t head = 0;
          if (!arcOf(keys[i], &tail, &head)) continue;
          const std::int32_t end = heads ? head : tail;
          if (std::find(units.begin(), units.end(), end) != units.end()) {
            want.push_back(static_cast<std::uint32_t>(i));
          }
        }
        std::vector<std::uint32_t> picked(n + 1);
        for (const PickLoop loop : loopsHere()) {
          for (const KeyStream stream : kStreams) {
            const std::size_t got = pickArcsAmongWith(loop, keys.data(), n, units.data(), unitCount,
                                                      heads, picked.data(), stream);
            EXPECT_EQ(std::vector<std::uint32_t>(picked.begin(), picked.begin() + got), want)
                << loopAndStream(loop, stream);
          }
        }
      }
    }
  }
}

// arcBuckets: the bucket of the chosen end of every arc, none for the rest,
// by every loop alike.
TEST(LinkPickTest, BucketsEachArcByItsEnd) {
  std::mt19937 random(11);
  for (const std::size_t n : {std::size_t{0}, std::size_t{7}, std::size_t{8}, std::size_t{16},
                              std::size_t{37}, std::size_t{256}}) {
    std::vector<LinkKey> keys(n);
    for (LinkKey& key : keys) {
      key.unitNumber = static_cast<std::int32_t>(random());
      key.secondUnitNumber =
          random() % 8 == 0 ? key.unitNumber : static_cast<std::int32_t>(random());
      key.endFlags = static_cast<std::uint8_t>(random() % 4);
    }
    for (const bool heads : {false, true}) {
      for (const unsigned shift : {1u, 17u, 28u}) {
        SCOPED_TRACE(testing::Message() << n << " links, heads " << heads << ", shift " << shift);
        std::vector<std::uint32_t> want(n);
        for (std::size_t i = 0; i < n; ++i) {
          std::int32_t tail = 0;
          std::int32_t head = 0;
          const bool isArc = arcOf(keys[i], &tail, &head);
          const auto end = static_cast<std::uint32_t>(heads ? head : tail);
          want[i] = isArc ? (end * 0x9E3779B1u) >> shift : kNoBucket;
        }
        std::vector<std::uint32_t> got(n);
        for (const PickLoop loop : loopsHere()) {
          for (const KeyStream stream : kStreams) {
            arcBucketsWith(loop, keys.data(), n, heads, shift, got.data(), stream);
            EXPECT_EQ(got, want) << loopAndStream(loop, stream);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace korvo
