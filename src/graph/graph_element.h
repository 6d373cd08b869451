// GraphElement: what links and markers share — the end flags, the unit number
// and the label — and the text form that recreates an element as a command.
//
// Elements live in their graph's arena: texts are views of arena copies, and
// an element never changes after construction.
#ifndef KORVO_GRAPH_GRAPH_ELEMENT_H_
#define KORVO_GRAPH_GRAPH_ELEMENT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace korvo {

// End flags: bit 0 an arrow at the first end, bit 1 an arrow at the second.
inline constexpr std::uint8_t kFirstArrow = 1;
inline constexpr std::uint8_t kSecondArrow = 2;

inline constexpr std::uint8_t makeEndFlags(bool firstArrow, bool secondArrow) {
  return static_cast<std::uint8_t>((firstArrow ? kFirstArrow : 0) | (secondArrow ? kSecondArrow : 0));
}

// Returns `text` in double quotes, with a backslash before every backslash
// and double quote; every other byte passes unchanged.
std::string quoteText(std::string_view text);

// Appends quoteText(text) to `out`.
void appendQuoted(std::string& out, std::string_view text);

// Appends the decimal form of `number`, as "%d" writes it.
void appendDecimal(std::string& out, std::int32_t number);

class GraphElement {
 public:
  GraphElement(const GraphElement&) = delete;
  GraphElement& operator=(const GraphElement&) = delete;
  virtual ~GraphElement() = default;

  // The command text that adds an equal element, e.g. NET(1,<,"road",>,2).
  virtual std::string textForm() const = 0;

  std::uint8_t endFlags() const { return endFlags_; }
  bool firstArrow() const { return (endFlags_ & kFirstArrow) != 0; }
  bool secondArrow() const { return (endFlags_ & kSecondArrow) != 0; }
  std::int32_t unitNumber() const { return unitNumber_; }
  std::string_view label() const { return {labelData_, labelSize_}; }

 protected:
  // `label` must outlive the element (it is an arena copy).
  GraphElement(std::int32_t unitNumber, std::uint8_t endFlags, std::string_view label)
      : endFlags_(endFlags),
        unitNumber_(unitNumber),
        labelData_(label.data()),
        labelSize_(static_cast<std::uint32_t>(label.size())) {}

  // Appends the fields that both text forms start with: the unit, both ends
  // and the label, each followed by "," (e.g. 1,<,"road",>,).
  void appendUnitEndsAndLabel(std::string& out) const;

 private:
  // Kept small and in this order: a link is 32 bytes on 64-bit targets.
  std::uint8_t endFlags_;
  std::int32_t unitNumber_;
  const char* labelData_;
  std::uint32_t labelSize_;
};

// Texts stored in elements are limited to this many bytes; longer ones are
// refused as if memory had run out.
inline constexpr std::size_t kMaxTextSize = UINT32_MAX;

}  // namespace korvo

#endif  // KORVO_GRAPH_GRAPH_ELEMENT_H_
