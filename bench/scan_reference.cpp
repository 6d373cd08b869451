/*
 * Copies a workload's links into contiguous 16-byte records for a linear scan by unit, and
 * separately fills and sums a buffer of words for a plain memory read.
 */
#include "scan_reference.h"

namespace korvo::bench {

std::vector<LinkRecord16> makeRecords16(const Workload& workload) {
  std::vector<LinkRecord16> records;
  records.reserve(workload.links.size());
  for (const LinkRecord& l : workload.links) {
    const auto label = linkLabel(l.label);
    records.push_back(
        {l.first, l.second, l.endFlags, static_cast<std::uint8_t>(label.size()), 0, l.label});
  }
  return records;
}

std::size_t scanRecords16(const std::vector<LinkRecord16>& records, std::int32_t unit,
                          std::vector<std::uint32_t>* found) {
  // `found` may already hold positions, so the result is its growth, not its size.
  const std::size_t before = found->size();
  const auto count = static_cast<std::uint32_t>(records.size());
  for (std::uint32_t i = 0; i < count; ++i) {
    // A link with `unit` at both ends is reported once.
    if (records[i].first == unit || records[i].second == unit) found->push_back(i);
  }
  return found->size() - before;
}

ReadBandwidth::ReadBandwidth(std::size_t bytes) : words_(bytes / sizeof(std::uint64_t)) {
  for (std::size_t i = 0; i < words_.size(); ++i) words_[i] = i * 0x9E3779B97F4A7C15ULL;
}

std::uint64_t ReadBandwidth::readAll() const {
  // Four independent sums, so that the adds do not limit the read rate.
  std::uint64_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  // Rounds down to a multiple of four so that i + 3 stays in range: 10 words give n = 8, and the
  // last two are not read.
  const std::size_t n = words_.size() & ~std::size_t{3};
  for (std::size_t i = 0; i < n; i += 4) {
    s0 += words_[i];
    s1 += words_[i + 1];
    s2 += words_[i + 2];
    s3 += words_[i + 3];
  }
  return s0 ^ s1 ^ s2 ^ s3;
}

}  // namespace korvo::bench
