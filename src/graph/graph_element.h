// GraphElement: what links and markers share — the end flags, the unit number
// and the label — and the writing of numbers and quoted texts for answers.
//
// Elements name texts stored in their graph's arena, and an element never
// changes after construction.
#ifndef KORVO_GRAPH_GRAPH_ELEMENT_H_
#define KORVO_GRAPH_GRAPH_ELEMENT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "graph/arena.h"

namespace korvo {

// End flags: bit 0 an arrow at the first end, bit 1 an arrow at the second.
inline constexpr std::uint8_t kFirstArrow = 1;
inline constexpr std::uint8_t kSecondArrow = 2;

inline constexpr std::uint8_t makeEndFlags(bool firstArrow, bool secondArrow) {
  return static_cast<std::uint8_t>((firstArrow ? kFirstArrow : 0) |
                                   (secondArrow ? kSecondArrow : 0));
}

// Appends `text` in double quotes, with a backslash before every backslash
// and double quote; every other byte passes unchanged.
void appendQuoted(std::string& out, std::string_view text);

// Appends the decimal form of `number`, as "%d" writes it.
void appendDecimal(std::string& out, std::int32_t number);

// The part links and markers share: the label. Elements are held by value
// in their lists and never used through this class, so it has no virtual
// functions: a link or marker costs only its fields.
class GraphElement {
 public:
  GraphElement(const GraphElement&) = delete;
  GraphElement& operator=(const GraphElement&) = delete;

  std::string_view label() const { return label_.view(); }

 protected:
  explicit GraphElement(StoredText label) noexcept : label_(label) {}
  ~GraphElement() = default;

 private:
  StoredText label_;
};

// Texts stored in elements are limited to this many bytes; longer ones are
// refused as if memory had run out.
inline constexpr std::size_t kMaxTextSize = UINT32_MAX;

}  // namespace korvo

#endif  // KORVO_GRAPH_GRAPH_ELEMENT_H_
