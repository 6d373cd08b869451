#include "queries/leaving_arcs.h"

#include <limits>
#include <new>

namespace korvo {
namespace {

// How many links ahead the hash slots of their units are asked for.
constexpr std::size_t kAhead = 32;

void prefetchUnits(const LinkKeys& keys, std::size_t i, const UnitIndex& index) {
  if (i >= keys.size()) return;
  index.prefetch(keys[i].unitNumber);
  index.prefetch(keys[i].secondUnitNumber);
}

// Turns the counts of offsets[0 .. n) into the ends of the groups.
void sumCounts(ChunkedArray<std::uint32_t>* offsets) {
  std::uint32_t sum = 0;
  for (std::size_t c = 0; c < offsets->chunkCount(); ++c) {
    std::uint32_t* const chunk = offsets->chunk(c);
    for (std::size_t i = 0, n = offsets->chunkLength(c); i < n; ++i) {
      sum += chunk[i];
      chunk[i] = sum;
    }
  }
}

// Places the arcs from the last link backwards: each group fills from its
// end, and its offset ends at its start. `ids` maps a unit to its id.
template <typename Ids>
void placeArcs(const LinkKeys& keys, Ids ids, const UnitIndex& index, std::size_t arcCount,
               LeavingArcs* leaving) {
  std::int32_t tail = 0;
  std::int32_t head = 0;
  for (std::size_t i = keys.size(); i-- != 0;) {
    if (i >= kAhead) prefetchUnits(keys, i - kAhead, index);
    if (arcOf(keys[i], &tail, &head)) {
      leaving->arcs[--leaving->offsets[ids(tail)]] = {ids(head), static_cast<std::uint32_t>(i)};
    }
  }
  leaving->offsets[index.size()] = static_cast<std::uint32_t>(arcCount);
}

// Offset table: ids by subtraction, counted in a pass of their own.
void groupByOffset(const LinkKeys& keys, const UnitIndex& index, std::size_t arcCount,
                   std::size_t chunkBytes, LeavingArcs* leaving) {
  const std::uint32_t bias = index.bias();
  auto ids = [bias](std::int32_t unit) { return static_cast<std::uint32_t>(unit) - bias; };
  ChunkedArray<std::uint32_t>& offsets = leaving->offsets;
  offsets.reset(std::size_t{index.size()} + 1, chunkBytes);
  offsets.zero();
  leaving->arcs.reset(arcCount, chunkBytes);
  std::int32_t tail = 0;
  std::int32_t head = 0;
  for (const LinkKey& key : keys) {
    if (arcOf(key, &tail, &head)) ++offsets[ids(tail)];
  }
  sumCounts(&offsets);
  placeArcs(keys, ids, index, arcCount, leaving);
}

// Hashed: the units are inserted, and the arcs counted, in one pass.
void groupByHash(const LinkKeys& keys, UnitIndex& index, std::size_t arcCount,
                 std::size_t chunkBytes, LeavingArcs* leaving) {
  ChunkedArray<std::uint32_t>& offsets = leaving->offsets;
  offsets.reset(index.size(), chunkBytes);
  offsets.zero();
  std::int32_t tail = 0;
  std::int32_t head = 0;
  for (std::size_t i = 0, n = keys.size(); i < n; ++i) {
    prefetchUnits(keys, i + kAhead, index);
    if (!arcOf(keys[i], &tail, &head)) continue;
    const std::uint32_t tailId = index.insert(tail);
    index.insert(head);
    for (std::size_t id = offsets.size(); id < index.size(); ++id) {
      offsets.grow(id + 1);
      offsets[id] = 0;
    }
    ++offsets[tailId];
  }
  offsets.grow(std::size_t{index.size()} + 1);
  offsets[index.size()] = 0;
  leaving->arcs.reset(arcCount, chunkBytes);
  sumCounts(&offsets);
  placeArcs(
      keys, [&index](std::int32_t unit) { return index.idOf(unit); }, index, arcCount, leaving);
}

}  // namespace

void groupLeavingArcs(const LinkKeys& keys, UnitIndex& index, std::size_t arcCount,
                      std::size_t chunkBytes, LeavingArcs* leaving) {
  if (keys.size() > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  if (index.isOffsetTable()) {
    groupByOffset(keys, index, arcCount, chunkBytes, leaving);
  } else {
    groupByHash(keys, index, arcCount, chunkBytes, leaving);
  }
}

}  // namespace korvo
