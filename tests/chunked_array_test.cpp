// ChunkedArray::shrink: the elements kept keep their values across the
// chunk edges, and the array goes on growing from its new end.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "search/way_search_storage.h"

namespace korvo {
namespace {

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
