#include "queries/leaving_arcs.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>

namespace korvo {
namespace {

struct TailedArc {
  std::uint32_t tail;
  LeavingArc arc;
};

constexpr int kRunBits = 8;
constexpr std::size_t kRuns = std::size_t{1} << kRunBits;

// Where each run starts; [kRuns] is the number of arcs.
using RunStarts = std::array<std::uint32_t, kRuns + 1>;

// Counting sort of `arcs`, which `runs` split by the high bits of their
// tails, into `leaving`, one run at a time so that the run, its counters and
// its slots stay in cache. Filling each run from its last arc backwards into
// the group ends keeps link order.
void placeRuns(const TailedArc* arcs, const RunStarts& runs, int shift, std::uint32_t unitCount,
               LeavingArcs* leaving) {
  const std::size_t arcCount = runs[kRuns];
  leaving->offsets.assign(std::size_t{unitCount} + 1, 0);
  leaving->arcs = std::make_unique_for_overwrite<LeavingArc[]>(arcCount);
  std::uint32_t* const offsets = leaving->offsets.data();
  LeavingArc* const placed = leaving->arcs.get();
  for (std::size_t run = 0; run < kRuns; ++run) {
    const std::size_t first = runs[run];
    const std::size_t last = runs[run + 1];
    for (std::size_t i = first; i < last; ++i) ++offsets[arcs[i].tail];
    const std::size_t lowUnit = run << shift;
    const std::size_t highUnit = std::min(std::size_t{unitCount}, (run + 1) << shift);
    auto sum = static_cast<std::uint32_t>(first);
    for (std::size_t unit = lowUnit; unit < highUnit; ++unit) {
      sum += offsets[unit];
      offsets[unit] = sum;
    }
    for (std::size_t i = last; i != first; --i) {
      const TailedArc& arc = arcs[i - 1];
      placed[--offsets[arc.tail]] = arc.arc;
    }
  }
  offsets[unitCount] = static_cast<std::uint32_t>(arcCount);
}

}  // namespace

void groupLeavingArcs(std::span<const std::uint32_t> ends, std::uint32_t bias,
                      std::uint32_t unitCount, LeavingArcs* leaving) {
  const std::size_t arcCount = ends.size() / 2;
  const int width = static_cast<int>(std::bit_width(unitCount));
  const int shift = width > kRunBits ? width - kRunBits : 0;

  RunStarts runs{};
  for (std::size_t i = 0; i < ends.size(); i += 2) ++runs[((ends[i] - bias) >> shift) + 1];
  for (std::size_t run = 1; run <= kRuns; ++run) runs[run] += runs[run - 1];

  RunStarts cursors = runs;
  auto split = std::make_unique_for_overwrite<TailedArc[]>(arcCount);
  for (std::size_t k = 0; k < arcCount; ++k) {
    const std::uint32_t tail = ends[2 * k] - bias;
    const std::uint32_t head = ends[2 * k + 1] - bias;
    split[cursors[tail >> shift]++] = {tail, {head, static_cast<std::uint32_t>(k)}};
  }
  placeRuns(split.get(), runs, shift, unitCount, leaving);
}

}  // namespace korvo
