// groupLeavingArcs over every form of its index: each unit's group holds
// exactly the heads of the arcs that leave it, whatever the index's room,
// including an index in order that the units fill to its last id and one
// that fills and is made again larger (the groups' end entry lies one past
// the last id; the sanitizer run catches a write beyond it).
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "graph/graph.h"
#include "search/leaving_arcs.h"

namespace korvo {
namespace {

using Hashing = WaveIndex::Hashing;

// Unit numbers far apart, negative ones included, so that no offset table
// could hold them.
std::int32_t spreadNumber(int i) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(i) * 2654435761u);
}

// The heads of the arcs leaving each unit (by number), as grouped.
std::map<std::int32_t, std::multiset<std::int32_t>> groupsOf(
    const LeavingArcs& leaving, const WaveIndex& index, const std::vector<std::int32_t>& units) {
  std::map<std::uint32_t, std::int32_t> numberOf;
  for (std::int32_t unit : units) numberOf[index.idOf(unit)] = unit;
  std::map<std::int32_t, std::multiset<std::int32_t>> groups;
  for (std::int32_t unit : units) {
    const std::uint32_t id = index.idOf(unit);
    for (std::uint32_t e = leaving.offsets[id]; e != leaving.offsets[id + 1]; ++e) {
      groups[unit].insert(numberOf.at(leaving.arcs[e].head));
    }
  }
  return groups;
}

TEST(LeavingArcsTest, GroupsEveryArcWhateverTheIndexRoom) {
  // Room for about one hashed unit at first: the chains' lengths pass
  // through an index filled to exactly its last id, and through each
  // growth, in every form.
  const struct {
    Hashing hashing;
    std::size_t chunkBytes;
  } cases[] = {
      {Hashing::kOrdered, kDefaultChunkBytes},
      {Hashing::kOrdered, 64},
      {Hashing::kRanked, kDefaultChunkBytes},
      {Hashing::kRanked, 64},
  };
  for (const auto& c : cases) {
    for (int length = 1; length <= 300; ++length) {
      SCOPED_TRACE(std::string(c.hashing == Hashing::kOrdered ? "in order" : "ranked") +
                   ", chunks of " + std::to_string(c.chunkBytes) + " bytes, " +
                   std::to_string(length) + " arcs");
      // A chain, every third link against its arrow's direction, and one
      // link with no arrow (no arc).
      Graph graph;
      std::vector<std::int32_t> units;
      std::map<std::int32_t, std::multiset<std::int32_t>> expected;
      for (int i = 0; i <= length; ++i) units.push_back(spreadNumber(i + 1));
      for (int i = 0; i < length; ++i) {
        const std::int32_t tail = units[static_cast<std::size_t>(i)];
        const std::int32_t head = units[static_cast<std::size_t>(i) + 1];
        if (i % 3 == 2) {
          graph.addLink(head, true, "e", false, tail);
        } else {
          graph.addLink(tail, false, "e", true, head);
        }
        expected[tail].insert(head);
      }
      graph.addLink(units[0], false, "e", false, units.back());
      ChunkedArray<std::int32_t> starts(0, c.chunkBytes);
      starts.push(units[0]);
      WaveIndex index = WaveIndex::hashed(c.hashing, 1, c.chunkBytes);
      LeavingArcs leaving;
      groupLeavingArcs(graph.linkKeys(), starts, index, static_cast<std::size_t>(length),
                       c.chunkBytes, &leaving);
      ASSERT_EQ(index.size(), units.size());
      EXPECT_EQ(leaving.offsets[index.size()], static_cast<std::uint32_t>(length));
      EXPECT_EQ(groupsOf(leaving, index, units), expected);
    }
  }
}

}  // namespace
}  // namespace korvo
