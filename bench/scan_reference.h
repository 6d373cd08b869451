// The physical references: what one pass over the links costs when they lie
// in a contiguous array of 16-byte records, and how fast this machine reads
// memory at all. The one-unit query cannot beat the first by much, nor any
// pass the second.
#ifndef KORVO_BENCH_SCAN_REFERENCE_H_
#define KORVO_BENCH_SCAN_REFERENCE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "workload.h"

namespace korvo::bench {

// A link in 16 bytes: both units, the end flags, and where its label lies.
struct LinkRecord16 {
  std::int32_t first;
  std::int32_t second;
  std::uint8_t endFlags;
  std::uint8_t labelSize;
  std::uint16_t reserved;
  std::uint32_t labelOffset;
};
static_assert(sizeof(LinkRecord16) == 16);

std::vector<LinkRecord16> makeRecords16(const Workload& workload);

// Appends the positions of the records touching `unit` to `found` (the
// one-unit query without its answer text); returns how many.
std::size_t scanRecords16(const std::vector<LinkRecord16>& records, std::int32_t unit,
                          std::vector<std::uint32_t>* found);

// A buffer far larger than the caches, and one read of all of it; the sum
// keeps the reads from being optimised away.
class ReadBandwidth {
 public:
  explicit ReadBandwidth(std::size_t bytes);
  std::uint64_t readAll() const;
  std::size_t bytes() const { return words_.size() * sizeof(std::uint64_t); }

 private:
  std::vector<std::uint64_t> words_;
};

}  // namespace korvo::bench

#endif  // KORVO_BENCH_SCAN_REFERENCE_H_
