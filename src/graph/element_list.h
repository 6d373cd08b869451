// ElementList: the list that owns one graph's links or markers, in order of
// adding.
//
// Elements are stored by value in fixed-size chunks, so an element never
// moves (pointers to it stay valid for the list's life) and the list costs
// no pointer per element. It only grows at its end; the elements are
// destroyed, first to last, with the list.
#ifndef KORVO_GRAPH_ELEMENT_LIST_H_
#define KORVO_GRAPH_ELEMENT_LIST_H_

#include <cstddef>
#include <iterator>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace korvo {

template <typename T>
class ElementList {
 public:
  ElementList() = default;
  ElementList(const ElementList&) = delete;
  ElementList& operator=(const ElementList&) = delete;
  ~ElementList() {
    for (std::size_t i = 0; i < size_; ++i) slot(i)->~T();
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T& operator[](std::size_t i) const { return *slot(i); }
  const T& back() const { return *slot(size_ - 1); }

  // Makes sure that the next emplaceBack() cannot fail. Throws
  // std::bad_alloc, and the list is then unchanged.
  void reserveOneMore() {
    if (size_ < chunks_.size() * kChunkSize) return;
    if (chunks_.size() == chunks_.capacity()) chunks_.reserve(chunks_.size() * 2 + 4);
    chunks_.emplace_back(static_cast<T*>(::operator new(sizeof(T) * kChunkSize)));
  }

  // Constructs a new element at the end; reserveOneMore() must have been
  // called, and T's constructor must not throw.
  template <typename... Args>
  const T& emplaceBack(Args&&... args) noexcept {
    T* element = ::new (slot(size_)) T(std::forward<Args>(args)...);
    ++size_;
    return *element;
  }

  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    Iterator() = default;
    Iterator(const ElementList* list, std::size_t index) : list_(list), index_(index) {}
    reference operator*() const { return (*list_)[index_]; }
    pointer operator->() const { return &(*list_)[index_]; }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++index_;
      return before;
    }
    bool operator==(const Iterator& other) const { return index_ == other.index_; }

   private:
    const ElementList* list_ = nullptr;
    std::size_t index_ = 0;
  };

  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size_}; }

 private:
  // 256 elements a chunk: small graphs stay small, large ones pay next to
  // nothing for the chunk table.
  static constexpr std::size_t kChunkSize = 256;

  struct ChunkDeleter {
    void operator()(T* chunk) const noexcept { ::operator delete(chunk); }
  };

  T* slot(std::size_t i) const { return chunks_[i / kChunkSize].get() + i % kChunkSize; }

  std::vector<std::unique_ptr<T, ChunkDeleter>> chunks_;
  std::size_t size_ = 0;
};

}  // namespace korvo

#endif  // KORVO_GRAPH_ELEMENT_LIST_H_
