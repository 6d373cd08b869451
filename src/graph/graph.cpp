#include "graph/graph.h"

#include <limits>
#include <new>

namespace korvo {
namespace {

// Makes room for one more entry without relying on push_back to grow, so that
// the element is created only once its slot is certain.
void reserveOneMoreKey(std::vector<LinkKey>& keys) {
  if (keys.size() < keys.capacity()) return;
  keys.reserve(keys.capacity() < 16 ? 16 : keys.capacity() * 2);
}

void checkTextSize(std::string_view text) {
  if (text.size() > kMaxTextSize) throw std::bad_alloc();
}

}  // namespace

Graph::~Graph() = default;

void Graph::addLink(std::int32_t unitNumber, bool firstArrow, std::string_view label,
                    bool secondArrow, std::int32_t secondUnitNumber) {
  checkTextSize(label);
  reserveOneMoreKey(linkKeys_);
  links_.reserveOneMore();
  std::string_view storedLabel = texts_.copyText(label);
  const NetLink& link =
      links_.emplaceBack(unitNumber, firstArrow, storedLabel, secondArrow, secondUnitNumber);
  linkKeys_.push_back({unitNumber, secondUnitNumber, link.endFlags()});
  raiseUnitCounter(unitNumber);
  raiseUnitCounter(secondUnitNumber);
}

void Graph::addMarker(std::int32_t unitNumber, bool firstArrow, std::string_view label,
                      bool secondArrow, std::string_view value) {
  checkTextSize(label);
  checkTextSize(value);
  markers_.reserveOneMore();
  std::string_view storedLabel = texts_.copyText(label);
  std::string_view storedValue = texts_.copyText(value);
  markers_.emplaceBack(unitNumber, firstArrow, storedLabel, secondArrow, storedValue);
  raiseUnitCounter(unitNumber);
}

std::optional<std::int32_t> Graph::takeNewUnitNumber() {
  if (nextUnitNumber_ > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(nextUnitNumber_++);
}

}  // namespace korvo
