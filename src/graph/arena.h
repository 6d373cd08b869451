// Arena: the bump allocator that holds one graph's texts.
//
// A graph only grows and frees everything at once when it is destroyed, so
// its labels and values need no heap block of their own. The arena hands out
// memory in blocks that it owns and releases them all in its destructor.
#ifndef KORVO_GRAPH_ARENA_H_
#define KORVO_GRAPH_ARENA_H_

#include <cstddef>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace korvo {

class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // Returns `size` bytes aligned to `align` (a power of two, at most
  // alignof(std::max_align_t)). Throws std::bad_alloc; the arena is then
  // unchanged.
  void* allocate(std::size_t size, std::size_t align);

  // Copies `text` into the arena and returns a view of the copy, valid for
  // the arena's life. Throws std::bad_alloc.
  std::string_view copyText(std::string_view text);

  // Bytes taken from the heap so far, for memory accounting.
  std::size_t bytesReserved() const { return bytesReserved_; }

 private:
  char* newBlock(std::size_t size);

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* cursor_ = nullptr;
  char* end_ = nullptr;
  std::size_t nextBlockSize_ = kFirstBlockSize;
  std::size_t bytesReserved_ = 0;

  static constexpr std::size_t kFirstBlockSize = 1024;
  static constexpr std::size_t kMaxBlockSize = std::size_t{1} << 20;
};

}  // namespace korvo

#endif  // KORVO_GRAPH_ARENA_H_
