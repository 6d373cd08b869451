// ElementList: a list that only grows at its end, stored in fixed-size
// chunks; it holds one graph's links, markers and link keys, in order of
// adding.
//
// Elements are stored by value in chunks of at most kChunkBytes, so an
// element never moves (pointers to it stay valid for the list's life), the
// list costs no pointer per element, and no request it makes of the heap
// grows with the list but the chunk table's: one pointer per chunk, at most
// about a megabyte for a list that fills a 32-bit address space. Growth is
// all or nothing: reserveOneMore() takes every allocation the next
// emplaceBack() needs, and emplaceBack() cannot fail. The elements are
// destroyed, first to last, with the list.
#ifndef KORVO_GRAPH_ELEMENT_LIST_H_
#define KORVO_GRAPH_ELEMENT_LIST_H_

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
  // The size of one chunk's heap block: small enough to be found in any
  // address space that still has room, large enough that the chunk table
  // and the heap's own headers stay far below a byte per element.
  static constexpr std::size_t kChunkBytes = 16384;
  static constexpr std::size_t kChunkShift = element_list_internal::chunkShift(sizeof(T), kChunkBytes);
  static constexpr std::size_t kChunkSize = std::size_t{1} << kChunkShift;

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

  // Chunk-wise access for scans: chunk(c) holds elements c * kChunkSize on,
  // every chunk but the last full.
  std::size_t chunkCount() const { return (size_ + kChunkSize - 1) >> kChunkShift; }
  std::span<const T> chunk(std::size_t c) const {
    const std::size_t first = c << kChunkShift;
    const std::size_t count = size_ - first < kChunkSize ? size_ - first : kChunkSize;
    return {chunks_[c], count};
  }

  // Makes sure that the next emplaceBack() cannot fail. Throws
  // std::bad_alloc, and the list is then unchanged (it may keep a chunk or
  // table room it reserved).
  void reserveOneMore() {
    if (size_ < chunks_.size() * kChunkSize) return;
    if (chunks_.size() == chunks_.capacity()) {
      chunks_.reserve(chunks_.empty() ? 4 : chunks_.size() * 2);
    }
    chunks_.push_back(static_cast<T*>(::operator new(sizeof(T) * kChunkSize)));  // cannot reallocate
  }

  // Constructs a new element at the end; reserveOneMore() must have been
  // called, and T's constructor must not throw.
  template <typename... Args>
  const T& emplaceBack(Args&&... args) noexcept {
    static_assert(std::is_nothrow_constructible_v<T, Args&&...>);
    T* element = ::new (slot(size_)) T(std::forward<Args>(args)...);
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
    Iterator(const ElementList* list, std::size_t index)
        : list_(list), index_(index), at_(index < list->size_ ? list->slot(index) : nullptr) {}
    reference operator*() const { return *at_; }
    pointer operator->() const { return at_; }
    Iterator& operator++() {
      ++index_;
      if ((index_ & (kChunkSize - 1)) != 0) {
        ++at_;
      } else if (index_ < list_->size_) {
        at_ = list_->chunks_[index_ >> kChunkShift];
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
    const T* at_ = nullptr;
  };

  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size_}; }

 private:
  T* slot(std::size_t i) const { return chunks_[i >> kChunkShift] + (i & (kChunkSize - 1)); }

  std::vector<T*> chunks_;  // owned; each holds room for kChunkSize elements
  std::size_t size_ = 0;
};

}  // namespace korvo

#endif  // KORVO_GRAPH_ELEMENT_LIST_H_
