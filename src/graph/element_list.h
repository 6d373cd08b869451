// ElementList: a list that only grows at its end, stored in fixed-size
// chunks; it holds one graph's links, markers and link keys, in order of
// adding.
//
// Elements are stored by value in chunks of at most kChunkBytes (the first
// few smaller, for small lists), so an element never moves (pointers to it
// stay valid for the list's life), the list costs no pointer per element,
// and no request it makes of the heap grows with the list but the chunk
// table's: one pointer per full chunk of 256 KiB, at most 64 KiB for a list
// that fills a 32-bit address space. Growth is all or nothing:
// reserveOneMore() takes every allocation the next emplaceBack() needs, and
// emplaceBack() cannot fail. The elements are destroyed, first to last, with
// the list.
#ifndef KORVO_GRAPH_ELEMENT_LIST_H_
#define KORVO_GRAPH_ELEMENT_LIST_H_

#include <bit>
#include <cstddef>
#include <iterator>
#include <new>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace korvo {

namespace element_list_internal {

// The largest power of two n with n * elementSize <= chunkBytes (at least 1).
constexpr std::size_t chunkShift(std::size_t elementSize, std::size_t chunkBytes) {
  std::size_t shift = 0;
  while ((std::size_t{2} << shift) * elementSize <= chunkBytes) ++shift;
  return shift;
}

}  // namespace element_list_internal

template <typename T>
class ElementList {
 public:
  // The size of a full chunk's heap block: small enough to be found in any
  // address space that still has room, large enough that a scan meets a
  // chunk's end seldom and the chunk table and the heap's own headers stay
  // far below a byte per element.
  static constexpr std::size_t kChunkBytes = std::size_t{1} << 18;
  static constexpr std::size_t kChunkShift =
      element_list_internal::chunkShift(sizeof(T), kChunkBytes);
  static constexpr std::size_t kChunkSize = std::size_t{1} << kChunkShift;
  // The first chunks are smaller, about a KiB doubling up to half a full
  // chunk, so that a small graph stays small: together they hold
  // kChunkSize - kFirstChunkSize elements.
  static constexpr std::size_t kFirstChunkShift =
      element_list_internal::chunkShift(sizeof(T), 1024);
  static constexpr std::size_t kFirstChunkSize = std::size_t{1} << kFirstChunkShift;
  static constexpr std::size_t kSmallChunks = kChunkShift - kFirstChunkShift;
  static_assert(kChunkShift > kFirstChunkShift, "elements this large need no chunks");

  ElementList() = default;
  ElementList(const ElementList&) = delete;
  ElementList& operator=(const ElementList&) = delete;
  ~ElementList() {
    if constexpr (!std::is_trivially_destructible_v<T>) {
      for (std::size_t i = 0; i < size_; ++i) slot(i)->~T();
    }
    for (T* chunk : chunks_) ::operator delete(chunk);
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T& operator[](std::size_t i) const { return *slot(i); }
  const T& back() const { return *slot(size_ - 1); }

  // Chunk-wise access for scans: chunk(c) holds the elements from
  // chunkStart(c) on, every chunk but the last full.
  std::size_t chunkCount() const { return size_ == 0 ? 0 : locate(size_ - 1).chunk + 1; }
  static std::size_t chunkStart(std::size_t c) {
    return c < kSmallChunks ? (kFirstChunkSize << c) - kFirstChunkSize
                            : ((c - kSmallChunks + 1) << kChunkShift) - kFirstChunkSize;
  }
  static std::size_t chunkSize(std::size_t c) {
    return c < kSmallChunks ? kFirstChunkSize << c : kChunkSize;
  }
  std::span<const T> chunk(std::size_t c) const {
    const std::size_t rest = size_ - chunkStart(c);
    return {chunks_[c], rest < chunkSize(c) ? rest : chunkSize(c)};
  }

  // Makes sure that the next emplaceBack() cannot fail. Throws
  // std::bad_alloc, and the list is then unchanged (it may keep a chunk or
  // table room it reserved).
  void reserveOneMore() {
    if (next_ != chunkEnd_) return;
    const std::size_t c = chunks_.size();
    if (c == chunks_.capacity()) chunks_.reserve(c < kSmallChunks ? 2 * kSmallChunks : c * 2);
    T* chunk = static_cast<T*>(::operator new(sizeof(T) * chunkSize(c)));
    chunks_.push_back(chunk);  // cannot reallocate
    next_ = chunk;
    chunkEnd_ = chunk + chunkSize(c);
  }

  // Constructs a new element at the end; reserveOneMore() must have been
  // called, and T's constructor must not throw.
  template <typename... Args>
  const T& emplaceBack(Args&&... args) noexcept {
    static_assert(std::is_nothrow_constructible_v<T, Args&&...>);
    T* element = ::new (next_) T(std::forward<Args>(args)...);
    ++next_;
    ++size_;
    return *element;
  }

  // Walks the elements in order, a pointer step within a chunk.
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    Iterator() = default;
    Iterator(const ElementList* list, std::size_t index) : list_(list), index_(index) {
      if (index >= list->size_) return;
      const Place place = locate(index);
      chunk_ = place.chunk;
      at_ = list->chunks_[chunk_] + place.offset;
      chunkEnd_ = list->chunks_[chunk_] + chunkSize(chunk_);
    }
    reference operator*() const { return *at_; }
    pointer operator->() const { return at_; }
    Iterator& operator++() {
      ++index_;
      if (++at_ == chunkEnd_ && index_ < list_->size_) {
        at_ = list_->chunks_[++chunk_];
        chunkEnd_ = at_ + chunkSize(chunk_);
      }
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& other) const { return index_ == other.index_; }

   private:
    const ElementList* list_ = nullptr;
    std::size_t index_ = 0;
    std::size_t chunk_ = 0;
    const T* at_ = nullptr;
    const T* chunkEnd_ = nullptr;
  };

  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size_}; }

 private:
  struct Place {
    std::size_t chunk;
    std::size_t offset;
  };

  // Counted from kFirstChunkSize, chunk c < kSmallChunks starts at
  // kFirstChunkSize << c and every later one at a multiple of kChunkSize.
  static Place locate(std::size_t i) {
    const std::size_t v = i + kFirstChunkSize;
    if (v < kChunkSize) {
      const std::size_t c = static_cast<std::size_t>(std::bit_width(v >> kFirstChunkShift)) - 1;
      return {c, v - (kFirstChunkSize << c)};
    }
    return {kSmallChunks - 1 + (v >> kChunkShift), v & (kChunkSize - 1)};
  }
  T* slot(std::size_t i) const {
    const Place place = locate(i);
    return chunks_[place.chunk] + place.offset;
  }

  std::vector<T*> chunks_;  // owned; chunk c holds room for chunkSize(c) elements
  std::size_t size_ = 0;
  T* next_ = nullptr;      // where the next element goes, in the last chunk
  T* chunkEnd_ = nullptr;  // the end of the last chunk
};

}  // namespace korvo

#endif  // KORVO_GRAPH_ELEMENT_LIST_H_
