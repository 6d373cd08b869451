/*
 * Appends links and markers to a graph and hands out unit numbers, keeping the counter above the
 * units that elements name.
 */
#include "graph/graph.h"

#include <limits>
#include <new>

namespace korvo {
namespace {

// Throws what a failed allocation would throw, so callers handle both alike.
void checkTextSize(std::string_view text) {
  if (text.size() > kMaxTextSize) throw std::bad_alloc();
}

}  // namespace

void Graph::addLink(std::int32_t unitNumber, bool firstArrow, std::string_view label,
                    bool secondArrow, std::int32_t secondUnitNumber) {
  checkTextSize(label);
  // Everything that can fail comes first; then nothing can.
  linkKeys_.reserveOneMore();
  links_.reserveOneMore();
  const StoredText storedLabel = texts_.storeText(label);
  // The link stores this key's address, so the key must be in its list before the link is built.
  const LinkKey& key = linkKeys_.emplaceBack(
      LinkKey{unitNumber, secondUnitNumber, makeEndFlags(firstArrow, secondArrow)});
  links_.emplaceBack(&key, storedLabel);
  // Either end may carry the larger number: from a counter of 1, units 7 and 3 leave it at 8.
  raiseUnitCounter(unitNumber);
  raiseUnitCounter(secondUnitNumber);
}

void Graph::addMarker(std::int32_t unitNumber, bool firstArrow, std::string_view label,
                      bool secondArrow, std::string_view value) {
  checkTextSize(label);
  checkTextSize(value);
  markers_.reserveOneMore();
  const StoredText storedLabel = texts_.storeText(label);
  const StoredText storedValue = texts_.storeText(value);
  markers_.emplaceBack(unitNumber, firstArrow, storedLabel, secondArrow, storedValue);
  raiseUnitCounter(unitNumber);
}

std::optional<std::int32_t> Graph::takeNewUnitNumber() {
  // After 2147483647 is handed out the counter holds 2147483648, so later calls return none
  // without advancing.
  if (nextUnitNumber_ > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(nextUnitNumber_++);
}

}  // namespace korvo
