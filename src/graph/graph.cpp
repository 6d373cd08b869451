#include "graph/graph.h"

#include <limits>
#include <new>

namespace korvo {
namespace {

// Makes room for one more entry without relying on push_back to grow, so that
// the element is created only once its slot is certain.
template <typename List>
void reserveOneMore(List& list) {
  if (list.size() < list.capacity()) return;
  list.reserve(list.capacity() < 16 ? 16 : list.capacity() * 2);
}

void checkTextSize(std::string_view text) {
  if (text.size() > kMaxTextSize) throw std::bad_alloc();
}

}  // namespace

Graph::~Graph() {
  links_.clear();
  markers_.clear();
}

void Graph::addLink(std::int32_t unitNumber, bool firstArrow, std::string_view label,
                    bool secondArrow, std::int32_t secondUnitNumber) {
  checkTextSize(label);
  reserveOneMore(links_);
  std::string_view storedLabel = arena_.copyText(label);
  links_.emplace_back(
      arena_.create<NetLink>(unitNumber, firstArrow, storedLabel, secondArrow, secondUnitNumber));
  raiseUnitCounter(unitNumber);
  raiseUnitCounter(secondUnitNumber);
}

void Graph::addMarker(std::int32_t unitNumber, bool firstArrow, std::string_view label,
                      bool secondArrow, std::string_view value) {
  checkTextSize(label);
  checkTextSize(value);
  reserveOneMore(markers_);
  std::string_view storedLabel = arena_.copyText(label);
  std::string_view storedValue = arena_.copyText(value);
  markers_.emplace_back(
      arena_.create<Marker>(unitNumber, firstArrow, storedLabel, secondArrow, storedValue));
  raiseUnitCounter(unitNumber);
}

std::optional<std::int32_t> Graph::takeNewUnitNumber() {
  if (nextUnitNumber_ > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(nextUnitNumber_++);
}

}  // namespace korvo
