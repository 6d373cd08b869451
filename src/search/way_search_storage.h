// Working storage of one path search, kept in pieces: a 32-bit host's address
// space is fragmented long before it is used up, so no array here asks for
// one block larger than its chunk (kDefaultChunkBytes unless a test asks for
// less, to make the chunk edges easy to reach).
//
// ChunkedArray<T> is an array (which only grows) of trivially copyable T in chunks
// of a power of two elements; ChunkedBits is a bit per index on top of it.
// Both throw std::bad_alloc when a chunk cannot be had, and then hold
// nothing that leaks.
//
// Example:
//   ChunkedArray<std::uint32_t> queue(units, chunkBytes);  // contents unset
//   queue[i] = unit;
#ifndef KORVO_SEARCH_WAY_SEARCH_STORAGE_H_
#define KORVO_SEARCH_WAY_SEARCH_STORAGE_H_

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace korvo {

// The id that names nothing: no unit, no link.
inline constexpr std::uint32_t kNoId = 0xFFFFFFFFu;

// GCC takes a function that only prefetches for one without effects, and
// drops the calls to it that it has not inlined by then: every function
// and lambda that wraps prefetch() is inlined at once, or its prefetch is
// never issued. (An asm statement instead cannot be dropped, but it kept
// the grouping's pipelined loops from being scheduled well: 1.3x-1.8x.)
#if defined(__GNUC__)
#  define KORVO_PREFETCH_INLINE __attribute__((always_inline))
#else
#  define KORVO_PREFETCH_INLINE
#endif

// The set bits of `x`. std::popcount is a library call where the
// processor's instruction is not assumed (the module runs on any x86).
inline std::uint32_t bitCount(std::uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555ull;
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<std::uint32_t>((x * 0x0101010101010101ull) >> 56);
}

// Asks for the cache line at `address` ahead of its use (for writing when
// `forWrite`).
KORVO_PREFETCH_INLINE inline void prefetch(const void* address, bool forWrite = false) {
#if defined(__GNUC__)
  if (forWrite) {
    __builtin_prefetch(address, 1);
  } else {
    __builtin_prefetch(address);
  }
#else
  (void)address;
  (void)forWrite;
#endif
}

// 1 MiB: large enough that the chunk table and the chunk edges cost next to
// nothing, small enough that even a fragmented address space has room.
inline constexpr std::size_t kDefaultChunkBytes = std::size_t{1} << 20;

template <typename T>
class ChunkedArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  ChunkedArray() = default;

  // `size` elements, uninitialised, in chunks of at most `chunkBytes` bytes
  // (at least one element a chunk).
  ChunkedArray(std::size_t size, std::size_t chunkBytes) { reset(size, chunkBytes); }

  // A moved-from array is empty: its push must not write into the chunks
  // it gave away.
  ChunkedArray(ChunkedArray&& other) noexcept { *this = std::move(other); }
  ChunkedArray& operator=(ChunkedArray&& other) noexcept {
    if (this == &other) return *this;
    chunks_ = std::move(other.chunks_);
    other.chunks_.clear();
    size_ = std::exchange(other.size_, 0);
    lastLength_ = std::exchange(other.lastLength_, 0);
    last_ = std::exchange(other.last_, nullptr);
    lastFirst_ = std::exchange(other.lastFirst_, 0);
    room_ = std::exchange(other.room_, 0);
    shift_ = other.shift_;
    mask_ = other.mask_;
    return *this;
  }

  // Drops what is held and makes room for `size` uninitialised elements.
  void reset(std::size_t size, std::size_t chunkBytes) {
    chunks_.clear();
    size_ = 0;
    lastLength_ = 0;
    last_ = nullptr;
    lastFirst_ = 0;
    room_ = 0;
    const std::size_t perChunk = std::bit_floor(std::max<std::size_t>(1, chunkBytes / sizeof(T)));
    shift_ = static_cast<unsigned>(std::countr_zero(perChunk));
    mask_ = perChunk - 1;
    grow(size);
  }

  // Makes room for `size` elements (no fewer than now), keeping those held;
  // the new ones are uninitialised. Every chunk but the last is full, and
  // the last holds no more than it must.
  void grow(std::size_t size) {
    if (size <= size_) return;
    const std::size_t perChunk = mask_ + 1;
    const std::size_t inLast = chunks_.empty() ? 0 : size - ((chunks_.size() - 1) << shift_);
    if (!chunks_.empty() && lastLength_ < perChunk && inLast > lastLength_) {
      // Doubling, so that growing one element at a time copies little.
      const std::size_t length = std::min(perChunk, std::max(inLast, 2 * lastLength_));
      auto longer = std::make_unique_for_overwrite<T[]>(length);
      std::memcpy(static_cast<void*>(longer.get()), chunks_.back().get(), lastLength_ * sizeof(T));
      chunks_.back() = std::move(longer);
      lastLength_ = length;
    }
    while ((chunks_.size() << shift_) < size) {
      const std::size_t needed = size - (chunks_.size() << shift_);
      const std::size_t length = std::min(perChunk, needed);
      chunks_.push_back(std::make_unique_for_overwrite<T[]>(length));
      lastLength_ = length;
    }
    size_ = size;
    last_ = chunks_.back().get();
    lastFirst_ = (chunks_.size() - 1) << shift_;
    room_ = lastFirst_ + lastLength_;
  }

  // Keeps the first `size` elements (no more than now, at least one) and
  // gives back the room past them: the chunks after the last, and the last
  // chunk's tail (copied into one of its length).
  void shrink(std::size_t size) {
    if (size >= size_ || size == 0) return;
    const std::size_t chunks = ((size - 1) >> shift_) + 1;
    const std::size_t length = chunks == chunks_.size() ? lastLength_ : mask_ + 1;
    const std::size_t inLast = size - ((chunks - 1) << shift_);
    // Allocated first: when it fails, the array is as it was.
    std::unique_ptr<T[]> exact;
    if (inLast < length) {
      exact = std::make_unique_for_overwrite<T[]>(inLast);
      std::memcpy(static_cast<void*>(exact.get()), chunks_[chunks - 1].get(), inLast * sizeof(T));
    }
    chunks_.resize(chunks);
    if (exact) chunks_.back() = std::move(exact);
    lastLength_ = inLast;
    size_ = size;
    last_ = chunks_.back().get();
    lastFirst_ = (chunks - 1) << shift_;
    room_ = lastFirst_ + lastLength_;
  }

  // Room for `count` elements in all before a push must allocate (within
  // the first chunk: later chunks come whole), keeping those held; nothing
  // when one doubling by push() would give it.
  void reserve(std::size_t count) {
    const std::size_t perChunk = mask_ + 1;
    const std::size_t length = std::min(perChunk, count);
    if (chunks_.size() > 1 || length <= 2 * lastLength_) return;
    auto longer = std::make_unique_for_overwrite<T[]>(length);
    if (!chunks_.empty()) {
      std::memcpy(static_cast<void*>(longer.get()), chunks_.back().get(), size_ * sizeof(T));
      chunks_.back() = std::move(longer);
    } else {
      chunks_.push_back(std::move(longer));
    }
    lastLength_ = length;
    last_ = chunks_.back().get();
    lastFirst_ = 0;
    room_ = length;
  }

  // Sets every element's bytes to zero.
  void zero() {
    for (std::size_t c = 0; c < chunks_.size(); ++c) {
      std::memset(static_cast<void*>(chunks_[c].get()), 0, chunkLength(c) * sizeof(T));
    }
  }

  // Sets every element to `value`.
  void fill(const T& value) {
    for (std::size_t c = 0; c < chunks_.size(); ++c) {
      std::fill(chunks_[c].get(), chunks_[c].get() + chunkLength(c), value);
    }
  }

  // Appends `value`, growing by doubling. Searches push in their inner
  // loops: while the last chunk has room, a push is one store.
  void push(const T& value) {
    if (size_ == room_) {
      grow(size_ + 1);
    } else {
      ++size_;
    }
    last_[size_ - 1 - lastFirst_] = value;
  }

  // Appends `values[0 .. count)`, a chunk's room at a time.
  void append(const T* values, std::size_t count) {
    while (count > 0) {
      if (size_ == room_) {
        push(*values++);
        --count;
        continue;
      }
      const std::size_t n = std::min(count, room_ - size_);
      std::memcpy(static_cast<void*>(last_ + (size_ - lastFirst_)), values, n * sizeof(T));
      size_ += n;
      values += n;
      count -= n;
    }
  }

  // The array's addressing, copied for a hot loop: a loop that stores
  // through operator[] must reload the shift and mask after every store
  // (they might alias an element), while a local view stays in registers.
  // Valid until the array grows or is reset. `Element` is T, or const T
  // for reading only.
  template <typename Element>
  class BasicView {
   public:
    Element& operator[](std::size_t i) const { return chunks_[i >> shift_][i & mask_]; }

   private:
    friend class ChunkedArray;
    using Chunk = std::conditional_t<std::is_const_v<Element>, const std::unique_ptr<T[]>,
                                     std::unique_ptr<T[]>>;
    BasicView(Chunk* chunks, unsigned shift, std::size_t mask)
        : chunks_(chunks), shift_(shift), mask_(mask) {}
    Chunk* chunks_;
    unsigned shift_;
    std::size_t mask_;
  };
  using View = BasicView<T>;
  using ConstView = BasicView<const T>;
  View view() { return View(chunks_.data(), shift_, mask_); }
  ConstView view() const { return ConstView(chunks_.data(), shift_, mask_); }

  std::size_t size() const { return size_; }
  T& operator[](std::size_t i) { return chunks_[i >> shift_][i & mask_]; }
  const T& operator[](std::size_t i) const { return chunks_[i >> shift_][i & mask_]; }

  // Chunk c's elements, for loops that go chunk by chunk.
  std::size_t chunkCount() const { return chunks_.size(); }
  T* chunk(std::size_t c) { return chunks_[c].get(); }
  const T* chunk(std::size_t c) const { return chunks_[c].get(); }
  std::size_t chunkLength(std::size_t c) const {
    return std::min(mask_ + 1, size_ - (c << shift_));
  }

 private:
  std::vector<std::unique_ptr<T[]>> chunks_;
  std::size_t size_ = 0;
  std::size_t lastLength_ = 0;  // elements allocated in the last chunk
  // The last chunk, the index of its first element, and one past the last
  // index allocated (0 with no chunk).
  T* last_ = nullptr;
  std::size_t lastFirst_ = 0;
  std::size_t room_ = 0;
  unsigned shift_ = 0;
  std::size_t mask_ = 0;
};

// One bit per index below `size`, all clear at first.
class ChunkedBits {
 public:
  ChunkedBits() = default;
  ChunkedBits(std::size_t size, std::size_t chunkBytes) : words_((size + 63) / 64, chunkBytes) {
    words_.zero();
  }

  bool contains(std::size_t i) const { return (words_[i >> 6] & bit(i)) != 0; }
  void insert(std::size_t i) { words_[i >> 6] |= bit(i); }
  void erase(std::size_t i) { words_[i >> 6] &= ~bit(i); }

  // The bits 64w .. 64w + 63, for counting them.
  std::size_t wordCount() const { return words_.size(); }
  std::uint64_t word(std::size_t w) const { return words_[w]; }

 private:
  static std::uint64_t bit(std::size_t i) { return std::uint64_t{1} << (i & 63); }

  ChunkedArray<std::uint64_t> words_;
};

}  // namespace korvo

#endif  // KORVO_SEARCH_WAY_SEARCH_STORAGE_H_
