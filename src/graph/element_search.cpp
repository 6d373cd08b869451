// The pattern searches of Graph: one pass over a list in order of adding,
// integer tests before text comparisons, nothing allocated for elements that
// do not fit.
#include "graph/graph.h"

namespace korvo {
namespace {

// End slots folded into one mask test on end flags written in the pattern's
// orientation: (flags & mask) == want.
struct EndTest {
  std::uint8_t mask = 0;
  std::uint8_t want = 0;

  EndTest(EndSlot first, EndSlot second) {
    add(first, kFirstArrow);
    add(second, kSecondArrow);
  }
  bool fits(std::uint8_t flags) const { return (flags & mask) == want; }

 private:
  void add(EndSlot slot, std::uint8_t bit) {
    if (slot == EndSlot::kAny) return;
    mask |= bit;
    if (slot == EndSlot::kArrow) want |= bit;
  }
};

std::uint8_t swapEnds(std::uint8_t flags) {
  return static_cast<std::uint8_t>(((flags & kFirstArrow) << 1) | ((flags & kSecondArrow) >> 1));
}

// A text slot given in the pattern that the element's text does not fit; the
// element's text is read only for a given slot.
template <typename Text>
bool textMisses(const std::optional<std::string_view>& slot, const Text& text) {
  return slot && *slot != text();
}

// The orientation rule with the pattern's given unit slots fixed at compile
// time, so that a scan's loop carries no test of which slots are given.
template <bool kFirstGiven, bool kSecondGiven>
std::optional<Orientation> orientationFor(std::int32_t first, std::int32_t second,
                                          std::int32_t firstSlot, std::int32_t secondSlot) {
  if constexpr (kFirstGiven && kSecondGiven) {
    if (first == secondSlot && second == firstSlot) return Orientation::kReversed;
    if (first == firstSlot && second == secondSlot) return Orientation::kStored;
    return std::nullopt;
  } else if constexpr (kFirstGiven) {
    if (second == firstSlot) return Orientation::kReversed;
    if (first == firstSlot) return Orientation::kStored;
    return std::nullopt;
  } else if constexpr (kSecondGiven) {
    if (first == secondSlot) return Orientation::kReversed;
    if (second == secondSlot) return Orientation::kStored;
    return std::nullopt;
  } else {
    return Orientation::kStored;
  }
}

template <bool kFirstGiven, bool kSecondGiven>
void scanLinks(const Graph::LinkKeyList& keys, const Graph::LinkList& links,
               std::vector<const NetLink*>& result, std::int32_t firstUnit, const EndTest& ends,
               const std::optional<std::string_view>& label, std::int32_t secondUnit) {
  // Chunk by chunk, so that the inner loop walks one dense array.
  for (std::size_t c = 0; c < keys.chunkCount(); ++c) {
    const std::span<const LinkKey> chunk = keys.chunk(c);
    const std::size_t first = Graph::LinkKeyList::chunkStart(c);
    for (std::size_t j = 0; j < chunk.size(); ++j) {
      const LinkKey& key = chunk[j];
      const auto orientation = orientationFor<kFirstGiven, kSecondGiven>(
          key.unitNumber, key.secondUnitNumber, firstUnit, secondUnit);
      if (!orientation) continue;
      const std::uint8_t flags =
          *orientation == Orientation::kReversed ? swapEnds(key.endFlags) : key.endFlags;
      if (!ends.fits(flags)) continue;
      const NetLink& link = links[first + j];
      if (textMisses(label, [&] { return link.label(); })) continue;
      result.push_back(&link);
    }
  }
}

}  // namespace

std::optional<Orientation> linkOrientation(std::int32_t first, std::int32_t second,
                                           std::int32_t firstSlot, std::int32_t secondSlot) {
  const bool firstGiven = firstSlot >= 0;
  const bool secondGiven = secondSlot >= 0;
  if (firstGiven && secondGiven)
    return orientationFor<true, true>(first, second, firstSlot, secondSlot);
  if (firstGiven) return orientationFor<true, false>(first, second, firstSlot, secondSlot);
  if (secondGiven) return orientationFor<false, true>(first, second, firstSlot, secondSlot);
  return orientationFor<false, false>(first, second, firstSlot, secondSlot);
}

void Graph::findLinks(const LinkPattern& pattern, std::vector<const NetLink*>* out) const {
  std::vector<const NetLink*>& result = *out;
  const std::int32_t firstUnit = pattern.unit;
  const std::int32_t secondUnit = pattern.secondUnit;
  const std::optional<std::string_view>& label = pattern.label;
  const EndTest ends(pattern.firstEnd, pattern.secondEnd);
  const bool firstGiven = firstUnit >= 0;
  const bool secondGiven = secondUnit >= 0;
  if (firstGiven && secondGiven) {
    scanLinks<true, true>(linkKeys_, links_, result, firstUnit, ends, label, secondUnit);
  } else if (firstGiven) {
    scanLinks<true, false>(linkKeys_, links_, result, firstUnit, ends, label, secondUnit);
  } else if (secondGiven) {
    scanLinks<false, true>(linkKeys_, links_, result, firstUnit, ends, label, secondUnit);
  } else {
    scanLinks<false, false>(linkKeys_, links_, result, firstUnit, ends, label, secondUnit);
  }
}

void Graph::findMarkers(const MarkerPattern& pattern, std::vector<const Marker*>* result) const {
  const EndTest ends(pattern.firstEnd, pattern.secondEnd);
  const bool unitGiven = pattern.unit >= 0;
  for (std::size_t c = 0; c < markers_.chunkCount(); ++c) {
    for (const Marker& marker : markers_.chunk(c)) {
      if (unitGiven && marker.unitNumber() != pattern.unit) continue;
      if (!ends.fits(marker.endFlags())) continue;
      if (textMisses(pattern.label, [&] { return marker.label(); })) continue;
      if (textMisses(pattern.value, [&] { return marker.value(); })) continue;
      result->push_back(&marker);
    }
  }
}

}  // namespace korvo
