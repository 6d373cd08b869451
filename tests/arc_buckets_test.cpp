// ArcBuckets: each unit's arcs out and in, in link order, exactly as the
// link keys hold them, whether the builds ask for their memory ahead or not
// and whatever the chunks: a block's short end, the pipeline's drain at each
// chunk of the keys, arrays of one element a chunk.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "graph/graph.h"
#include "search/arc_buckets.h"

namespace korvo {
namespace {

// Each unit's arcs in link order, from the definitions.
struct ArcLists {
  std::map<std::int32_t, std::vector<std::int32_t>> out;  // heads, by tail
  std::map<std::int32_t, std::vector<std::int32_t>> in;   // tails, by head
};

ArcLists expectedArcs(const LinkKeys& keys) {
  ArcLists lists;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    std::int32_t tail = 0;
    std::int32_t head = 0;
    if (!arcOf(keys[i], &tail, &head)) continue;
    lists.out[tail].push_back(head);
    lists.in[head].push_back(tail);
  }
  return lists;
}

TEST(ArcBucketsTest, EachUnitsArcsInLinkOrderAheadOrNot) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  struct Case {
    std::size_t links;
    std::size_t chunkBytes;
  };
  const Case cases[] = {
      {0, kDefaultChunkBytes},
      {1, kDefaultChunkBytes},
      {255, kDefaultChunkBytes},
      {257, kDefaultChunkBytes},
      {3000, kDefaultChunkBytes},
      {3000, 64},
      {700, 4},
  };
  for (const Case& c : cases) {
    // A small pool of units, extremes and negatives in it, so that units
    // have several arcs and buckets several units.
    std::mt19937 random(static_cast<unsigned>(c.links));
    std::vector<std::int32_t> pool = {kMin, kMax, -1, 0, 1};
    for (int i = 0; i < 200; ++i) pool.push_back(static_cast<std::int32_t>(random()));
    auto unit = [&] { return pool[random() % pool.size()]; };
    Graph graph;
    for (std::size_t i = 0; i < c.links; ++i) {
      const std::int32_t first = unit();
      const std::int32_t second = random() % 16 == 0 ? first : unit();
      graph.addLink(first, random() % 2 == 0, "e", random() % 2 == 0, second);
    }
    const LinkKeys& keys = graph.linkKeys();
    const ArcLists want = expectedArcs(keys);
    for (const std::size_t scattered : {ArcBuckets::kScatteredLinks, std::size_t{0}}) {
      SCOPED_TRACE(testing::Message() << c.links << " links, chunks of " << c.chunkBytes
                                      << " bytes, " << (scattered == 0 ? "ahead" : "not ahead"));
      ArcBuckets arcs(keys, c.chunkBytes, scattered);
      arcs.prepare<ArcBuckets::ArcEnd::kTail>();
      arcs.prepare<ArcBuckets::ArcEnd::kHead>();
      for (const std::int32_t u : pool) {
        std::vector<std::int32_t> out;
        std::vector<std::int32_t> in;
        arcs.forEachFrom(u, [&](std::int32_t head) { out.push_back(head); });
        arcs.forEachInto(u, [&](std::int32_t tail) { in.push_back(tail); });
        const auto wantOut = want.out.find(u);
        const auto wantIn = want.in.find(u);
        EXPECT_EQ(out, wantOut == want.out.end() ? std::vector<std::int32_t>{} : wantOut->second)
            << "out of " << u;
        EXPECT_EQ(in, wantIn == want.in.end() ? std::vector<std::int32_t>{} : wantIn->second)
            << "into " << u;
      }
    }
  }
}

}  // namespace
}  // namespace korvo
