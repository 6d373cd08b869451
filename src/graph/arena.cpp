#include "graph/arena.h"

#include <cstdint>
#include <cstring>

namespace korvo {
namespace {

std::size_t recentSlot(std::string_view text, std::size_t slots) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash % slots;
}

// Equality of two short texts, bytewise in line: cheaper than a call of
// memcmp for the few bytes of a typical label.
bool sameShortText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

std::string_view StoredText::longView() const {
  std::size_t size = 0;
  const char* at = data_;
  for (unsigned shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(*at++);
    size |= std::size_t{byte & 0x7Fu} << shift;
    if ((byte & 0x80u) == 0) break;
  }
  return {at, size};
}

char* Arena::newBlock(std::size_t size) {
  blocks_.reserve(blocks_.size() + 1);  // so that push_back below cannot throw
  std::unique_ptr<char[]> block(new char[size]);
  char* start = block.get();
  blocks_.push_back(std::move(block));
  bytesReserved_ += size;
  return start;
}

void* Arena::allocate(std::size_t size, std::size_t align) {
  auto current = reinterpret_cast<std::uintptr_t>(cursor_);
  std::uintptr_t aligned = (current + align - 1) & ~(std::uintptr_t{align} - 1);
  if (cursor_ != nullptr && aligned + size <= reinterpret_cast<std::uintptr_t>(end_)) {
    cursor_ = reinterpret_cast<char*>(aligned + size);
    return reinterpret_cast<void*>(aligned);
  }
  if (size > SIZE_MAX - alignof(std::max_align_t)) throw std::bad_alloc();
  // A request larger than a quarter block gets a block of its own, so that
  // one long text does not waste the rest of the current block.
  if (size > nextBlockSize_ / 4) return newBlock(size);
  char* start = newBlock(nextBlockSize_);
  end_ = start + nextBlockSize_;
  cursor_ = start + size;  // block starts are aligned for any type
  if (nextBlockSize_ < kMaxBlockSize) nextBlockSize_ *= 2;
  return start;
}

StoredText Arena::storeText(std::string_view text) {
  if (text.empty()) return {};
  const bool cached = text.size() <= kRecentMaxSize;
  std::size_t slot = 0;
  if (cached) {
    slot = recentSlot(text, kRecentSlots);
    if (sameShortText(recent_[slot].view(), text)) return recent_[slot];
  }
  char prefix[10];
  std::size_t prefixSize = 0;
  for (std::size_t rest = text.size();; rest >>= 7) {
    const auto group = static_cast<unsigned char>(rest & 0x7Fu);
    if (rest < 0x80u) {
      prefix[prefixSize++] = static_cast<char>(group);
      break;
    }
    prefix[prefixSize++] = static_cast<char>(group | 0x80u);
  }
  if (text.size() > SIZE_MAX - prefixSize) throw std::bad_alloc();
  auto* copy = static_cast<char*>(allocate(prefixSize + text.size(), 1));
  std::memcpy(copy, prefix, prefixSize);
  std::memcpy(copy + prefixSize, text.data(), text.size());
  const StoredText stored(copy);
  if (cached) recent_[slot] = stored;
  return stored;
}

}  // namespace korvo
