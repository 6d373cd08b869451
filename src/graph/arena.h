// Arena: the bump allocator that holds one graph's texts.
//
// A graph only grows and frees everything at once when it is destroyed, so
// its labels and values need no heap block of their own. The arena hands out
// memory in blocks of at most 1 MiB (a longer text gets a block of its own)
// that it owns and releases them all in its destructor.
//
// Stored texts are named by one pointer each (StoredText): the text's size,
// as 7-bit groups low first, followed by its bytes; the empty text is the
// null pointer and takes no room. Texts never change once stored, so a text
// equal to one stored recently is not stored again (a small cache of recent
// texts, of fixed size): a graph whose links repeat a few labels pays next to
// nothing per link for them.
#ifndef KORVO_GRAPH_ARENA_H_
#define KORVO_GRAPH_ARENA_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace korvo {

// A text stored in an arena, or the empty text.
class StoredText {
 public:
  StoredText() = default;

  std::string_view view() const {
    if (data_ == nullptr) return {};
    const auto first = static_cast<unsigned char>(*data_);
    if (first < 0x80u) return {data_ + 1, first};  // the common case: under 128 bytes
    return longView();
  }

  // Whether the two name the same stored bytes (so the same text; equal
  // texts stored apart are not the same storage), without reading them.
  bool sameStorage(StoredText other) const { return data_ == other.data_; }

 private:
  friend class Arena;
  explicit StoredText(const char* data) : data_(data) {}
  std::string_view longView() const;

  const char* data_ = nullptr;  // the size prefix; null for the empty text
};

class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // Stores `text` (or finds an equal text stored recently) and returns its
  // name, valid for the arena's life. Throws std::bad_alloc; the arena is
  // then unchanged.
  StoredText storeText(std::string_view text);

  // Bytes taken from the heap so far, for memory accounting.
  std::size_t bytesReserved() const { return bytesReserved_; }

 private:
  // Returns `size` bytes aligned to `align` (a power of two, at most
  // alignof(std::max_align_t)). Throws std::bad_alloc; the arena is then
  // unchanged.
  void* allocate(std::size_t size, std::size_t align);
  char* newBlock(std::size_t size);

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* cursor_ = nullptr;
  char* end_ = nullptr;
  std::size_t nextBlockSize_ = kFirstBlockSize;
  std::size_t bytesReserved_ = 0;

  // Recent short texts, by a hash of their bytes; a slot holds the last text
  // stored with that hash.
  static constexpr std::size_t kRecentSlots = 256;
  static constexpr std::size_t kRecentMaxSize = 64;
  std::array<StoredText, kRecentSlots> recent_{};

  static constexpr std::size_t kFirstBlockSize = 1024;
  static constexpr std::size_t kMaxBlockSize = std::size_t{1} << 20;
};

}  // namespace korvo

#endif  // KORVO_GRAPH_ARENA_H_
