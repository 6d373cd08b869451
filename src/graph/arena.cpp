#include "graph/arena.h"

#include <cstdint>
#include <cstring>

namespace korvo {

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

std::string_view Arena::copyText(std::string_view text) {
  if (text.empty()) return {};
  auto* copy = static_cast<char*>(allocate(text.size(), 1));
  std::memcpy(copy, text.data(), text.size());
  return {copy, text.size()};
}

}  // namespace korvo
