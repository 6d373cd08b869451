#include "queries/leaving_arcs.h"

#include <limits>
#include <new>

namespace korvo {
namespace {

// Ids by offset: a subtraction.
struct OffsetIds {
  std::uint32_t base;
  std::uint32_t operator()(std::int32_t unit) const {
    return static_cast<std::uint32_t>(unit) - base;
  }
};

// Ids by table look-up.
struct HashedIds {
  const UnitIndex& index;
  std::uint32_t operator()(std::int32_t unit) const { return index.idOf(unit); }
};

template <typename Ids>
void group(const LinkKeys& keys, Ids ids, std::uint32_t unitCount, std::size_t arcCount,
           std::size_t chunkBytes, LeavingArcs* leaving) {
  ChunkedArray<std::uint32_t>& offsets = leaving->offsets;
  offsets.reset(std::size_t{unitCount} + 1, chunkBytes);
  offsets.zero();
  leaving->arcs.reset(arcCount, chunkBytes);

  // Count the arcs leaving each unit, then turn the counts into the ends of
  // the groups.
  std::int32_t tail = 0;
  std::int32_t head = 0;
  for (const LinkKey& key : keys) {
    if (arcOf(key, &tail, &head)) ++offsets[ids(tail)];
  }
  std::uint32_t sum = 0;
  for (std::size_t c = 0; c < offsets.chunkCount(); ++c) {
    std::uint32_t* const chunk = offsets.chunk(c);
    for (std::size_t i = 0, n = offsets.chunkLength(c); i < n; ++i) {
      sum += chunk[i];
      chunk[i] = sum;
    }
  }
  // Place from the last link backwards: each group fills from its end, and
  // its offset ends at its start.
  for (std::size_t i = keys.size(); i-- != 0;) {
    if (arcOf(keys[i], &tail, &head)) {
      leaving->arcs[--offsets[ids(tail)]] = {ids(head), static_cast<std::uint32_t>(i)};
    }
  }
  offsets[unitCount] = static_cast<std::uint32_t>(arcCount);
}

}  // namespace

void groupLeavingArcs(const LinkKeys& keys, const UnitIndex& index, std::size_t arcCount,
                      std::size_t chunkBytes, LeavingArcs* leaving) {
  if (keys.size() > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  if (index.isOffsetTable()) {
    group(keys, OffsetIds{index.bias()}, index.size(), arcCount, chunkBytes, leaving);
  } else {
    group(keys, HashedIds{index}, index.size(), arcCount, chunkBytes, leaving);
  }
}

}  // namespace korvo
