#include "search/leaving_arcs.h"

#include <array>
#include <limits>
#include <new>
#include <type_traits>

namespace korvo {
namespace {

// Counting and placing touch the offsets and the arcs at random: with
// millions of units every touch would wait for memory. So both passes run as
// a short pipeline: the ids of a link's units are found kAhead links before
// the link is counted or placed (when hashed, their slots were asked for
// kAhead links before that), and the memory that the link will touch is
// asked for then.
constexpr std::size_t kAhead = 16;

// The ids of one link's arc, kNoId when it is none.
struct ArcIds {
  std::uint32_t tail = kNoId;
  std::uint32_t head = kNoId;
};

// Asks for the index slots of both of a link's units ahead of their use.
KORVO_PREFETCH_INLINE inline void prefetchUnits(const WaveIndex& index, const LinkKey& key) {
  index.prefetch(key.unitNumber);
  index.prefetch(key.secondUnitNumber);
}

// Ids from an offset table, its bias held here: the loops store through
// their arrays, after which an index read through a reference would be
// read again (the store might have changed it).
struct OffsetIds {
  std::uint32_t bias;
  KORVO_PREFETCH_INLINE void prefetch(const LinkKey&) const {}
  ArcIds operator()(const LinkKey& key) const {
    std::int32_t tail = 0;
    std::int32_t head = 0;
    if (!arcOf(key, &tail, &head)) return {};
    return {static_cast<std::uint32_t>(tail) - bias, static_cast<std::uint32_t>(head) - bias};
  }
};

// How one end of an arc gets its id (or place) from a hashed index: looked
// up (the index holds it), inserted (kNoId once the index is full), or not
// at all (kNoId).
enum class EndId { kFound, kInserted, kNone };

template <EndId kTail, EndId kHead>
struct HashedIds {
  static constexpr bool kInserts = kTail == EndId::kInserted || kHead == EndId::kInserted;
  std::conditional_t<kInserts, WaveIndex, const WaveIndex>& index;

  KORVO_PREFETCH_INLINE void prefetch(const LinkKey& key) const {
    if constexpr (kTail != EndId::kNone && kHead != EndId::kNone) {
      prefetchUnits(index, key);
    } else {
      std::int32_t tail = 0;
      std::int32_t head = 0;
      arcOf(key, &tail, &head);
      index.prefetch(kTail != EndId::kNone ? tail : head);
    }
  }
  ArcIds operator()(const LinkKey& key) const {
    std::int32_t tail = 0;
    std::int32_t head = 0;
    if (!arcOf(key, &tail, &head)) return {};
    // The tail first: places follow the order of insertion.
    const std::uint32_t tailId = idOf<kTail>(tail);
    return {tailId, idOf<kHead>(head)};
  }

 private:
  template <EndId kEnd>
  std::uint32_t idOf(std::int32_t unit) const {
    if constexpr (kEnd == EndId::kFound) return index.idOf(unit);
    if constexpr (kEnd == EndId::kInserted) return index.insert(unit);
    return kNoId;
  }
};

// Ids from a sealed index, which holds every unit of an arc.
using FoundIds = HashedIds<EndId::kFound, EndId::kFound>;
// Places by insertion, counted by place until the index is sealed.
using InsertedPlaces = HashedIds<EndId::kInserted, EndId::kInserted>;
// Where places are ids, only the tails go in while counting and the heads
// while placing, which looks the tails up: three probes an arc, not four.
using InsertedTails = HashedIds<EndId::kInserted, EndId::kNone>;
using FoundTailsInsertedHeads = HashedIds<EndId::kFound, EndId::kInserted>;
// The heads alone, as the placing inserts them.
using InsertedHeads = HashedIds<EndId::kNone, EndId::kInserted>;

// The start units go in after the arcs' units (their tails, where places
// are ids), so that a table made again larger is filled in the counting
// pass's order.
void insertStarts(const ChunkedArray<std::int32_t>& starts, WaveIndex& index) {
  for (std::size_t i = 0; i < starts.size(); ++i) index.insert(starts[i]);
}

// Counts in offsets[t] the arcs leaving each unit t, chunk by chunk of the
// keys (the pipeline drains at each chunk's end, which costs next to
// nothing against a chunk's length).
template <typename Ids>
void countArcs(const LinkKeys& keys, Ids ids, ChunkedArray<std::uint32_t>* counted) {
  const auto offsets = counted->view();
  std::uint32_t sink = 0;
  std::array<std::uint32_t, kAhead> ahead;
  for (std::size_t c = 0, chunks = keys.chunkCount(); c < chunks; ++c) {
    const auto chunk = keys.chunk(c);
    const LinkKey* const key = chunk.data();
    const std::size_t n = chunk.size();
    for (std::size_t i = 0; i < n + kAhead; ++i) {
      if (i + 2 * kAhead < n) ids.prefetch(key[i + 2 * kAhead]);
      if (i >= kAhead) {
        // A link that is no arc counts into `sink`, chosen without a branch
        // (arcs and others come at random).
        const std::uint32_t tail = ahead[i % kAhead];
        const bool isArc = tail != kNoId;
        std::uint32_t* const count = &offsets[isArc ? tail : 0];
        ++*(isArc ? count : &sink);
      }
      if (i < n) {
        const std::uint32_t tail = ids(key[i]).tail;
        prefetch(&offsets[tail != kNoId ? tail : 0], true);
        ahead[i % kAhead] = tail;
      }
    }
  }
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

// Places the arcs from the last link backwards, chunk by chunk of the keys:
// each group fills from its end, and its offset ends at its start. Kept out
// of line: inlined into its caller over hashed numbers, GCC 12 joined each
// arc's two ids through a 4-byte store and an 8-byte load, which the
// processor cannot forward (the placing over hashed numbers 1.3x as long).
template <typename Ids>
[[gnu::noinline]] void placeArcs(const LinkKeys& keys, Ids ids, std::uint32_t unitCount,
                                 std::size_t arcCount, LeavingArcs* leaving) {
  const auto offsets = leaving->offsets.view();
  const auto arcs = leaving->arcs.view();
  std::array<ArcIds, kAhead> ahead;
  for (std::size_t c = keys.chunkCount(); c-- > 0;) {
    const auto chunk = keys.chunk(c);
    const LinkKey* const key = chunk.data();
    const std::size_t n = chunk.size();
    for (std::size_t step = 0; step < n + kAhead; ++step) {
      // Key i is placed now; key i - kAhead (placed kAhead steps later) has
      // its ids found.
      if (step + 2 * kAhead < n) ids.prefetch(key[n - 1 - step - 2 * kAhead]);
      if (step >= kAhead) {
        const std::size_t i = n - 1 - (step - kAhead);
        const ArcIds arc = ahead[i % kAhead];
        if (arc.tail != kNoId) {
          arcs[--offsets[arc.tail]] = {arc.head};
        }
      }
      if (step < n) {
        const std::size_t i = n - 1 - step;
        const ArcIds arc = ids(key[i]);
        if (arc.tail != kNoId) prefetch(&offsets[arc.tail], true);
        ahead[i % kAhead] = arc;
      }
    }
  }
  offsets[unitCount] = static_cast<std::uint32_t>(arcCount);
}

// Offset table: the offsets are known in size from the start.
void groupByOffset(const LinkKeys& keys, const WaveIndex& index, std::size_t arcCount,
                   std::size_t chunkBytes, LeavingArcs* leaving) {
  ChunkedArray<std::uint32_t>& offsets = leaving->offsets;
  offsets.reset(std::size_t{index.size()} + 1, chunkBytes);
  offsets.zero();
  leaving->arcs.reset(arcCount, chunkBytes);
  const OffsetIds ids{index.bias()};
  countArcs(keys, ids, &offsets);
  sumCounts(&offsets);
  placeArcs(keys, ids, index.size(), arcCount, leaving);
}

// Hashed numbers: the units are inserted, and the arcs counted by place, in
// one pass. An index that fills (more units than it was made for) is made
// again twice as large, and the passes run again: places depend on the
// room. The offsets are made zero for the index's places and one past
// them: an index in order may give ids up to its last place, and the
// groups' end follows the last id. Returns the places.
std::uint32_t zeroOffsetsForPlaces(const WaveIndex& index, std::size_t chunkBytes,
                                   ChunkedArray<std::uint32_t>* offsets) {
  const std::uint32_t places = index.placeCount();
  offsets->reset(std::size_t{places} + 1, chunkBytes);
  offsets->zero();
  return places;
}

// Ranked: both ends of each arc go in while counting; sealing moves the
// counts to the ids, and the offsets shrink to one a unit and the groups'
// end before the arcs are placed.
void groupByRank(const LinkKeys& keys, const ChunkedArray<std::int32_t>& starts, WaveIndex& index,
                 std::size_t arcCount, std::size_t chunkBytes, LeavingArcs* leaving) {
  ChunkedArray<std::uint32_t>& offsets = leaving->offsets;
  for (;;) {
    zeroOffsetsForPlaces(index, chunkBytes, &offsets);
    countArcs(keys, InsertedPlaces{index}, &offsets);
    insertStarts(starts, index);
    if (!index.full()) break;
    index.growEmpty();
  }
  index.seal([&](std::uint32_t place, std::uint32_t id) { offsets[id] = offsets[place]; });
  offsets.shrink(std::size_t{index.size()} + 1);
  offsets[index.size()] = 0;
  leaving->arcs.reset(arcCount, chunkBytes);
  sumCounts(&offsets);
  placeArcs(keys, FoundIds{index}, index.size(), arcCount, leaving);
}

// In order, places are ids: the tails go in while counting and the heads
// while placing, and the index is sealed after. The places not given by
// then have no arcs (their groups, and the end, are empty at the last
// arc), and the offsets keep the places' length (a few per cent more than
// the ids): shrinking copies their last chunk, which beside the arcs would
// raise the peak by a chunk.
void groupInOrder(const LinkKeys& keys, const ChunkedArray<std::int32_t>& starts, WaveIndex& index,
                  std::size_t arcCount, std::size_t chunkBytes, LeavingArcs* leaving) {
  for (;;) {
    const std::uint32_t places = zeroOffsetsForPlaces(index, chunkBytes, &leaving->offsets);
    countArcs(keys, InsertedTails{index}, &leaving->offsets);
    insertStarts(starts, index);
    if (!index.full()) {
      leaving->arcs.reset(arcCount, chunkBytes);
      sumCounts(&leaving->offsets);
      placeArcs(keys, FoundTailsInsertedHeads{index}, places, arcCount, leaving);
      if (!index.full()) break;
    }
    index.growEmpty();
  }
  index.seal([](std::uint32_t, std::uint32_t) {});
}

// Inserts each key's units as `insert` does, from the first link on (or
// from the last back, as the placing goes), with their slots asked for
// ahead.
template <bool kBackward, typename Insert>
void insertAlongKeys(const LinkKeys& keys, const Insert& insert) {
  for (std::size_t k = 0, chunks = keys.chunkCount(); k < chunks; ++k) {
    const auto chunk = keys.chunk(kBackward ? chunks - 1 - k : k);
    const std::size_t n = chunk.size();
    for (std::size_t step = 0; step < n; ++step) {
      const std::size_t i = kBackward ? n - 1 - step : step;
      if (step + kAhead < n) insert.prefetch(chunk[kBackward ? i - kAhead : i + kAhead]);
      insert(chunk[i]);
    }
  }
}

}  // namespace

void indexGroupedUnits(const LinkKeys& keys, const ChunkedArray<std::int32_t>& starts,
                       WaveIndex* index) {
  if (!index->placesAreIds()) {
    // As groupByRank.
    insertAlongKeys<false>(keys, InsertedPlaces{*index});
    insertStarts(starts, *index);
  } else {
    // As groupInOrder: the tails from the first link on, the start units,
    // then the heads from the last link back.
    insertAlongKeys<false>(keys, InsertedTails{*index});
    insertStarts(starts, *index);
    insertAlongKeys<true>(keys, InsertedHeads{*index});
  }
  index->seal([](std::uint32_t, std::uint32_t) {});
}

void groupLeavingArcs(const LinkKeys& keys, const ChunkedArray<std::int32_t>& starts,
                      WaveIndex& index, std::size_t arcCount, std::size_t chunkBytes,
                      LeavingArcs* leaving) {
  if (keys.size() > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  if (index.isOffsetTable()) {
    groupByOffset(keys, index, arcCount, chunkBytes, leaving);
  } else if (index.placesAreIds()) {
    groupInOrder(keys, starts, index, arcCount, chunkBytes, leaving);
  } else {
    groupByRank(keys, starts, index, arcCount, chunkBytes, leaving);
  }
}

}  // namespace korvo
