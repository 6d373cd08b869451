/*
 * Numbers and stores graphs, finds the one created last, and passes pending texts to the host one
 * by one through the reply.
 */
#include "registry/graph_registry.h"

#include <limits>
#include <new>

namespace korvo {

void GraphRegistry::createGraph() noexcept {
  if (nextGraphNumber_ > std::numeric_limits<std::int32_t>::max()) return;
  const auto number = static_cast<std::int32_t>(nextGraphNumber_++);
  // Set before the allocation, so a failure does not leave the previous graph active.
  activeGraphNumber_ = number;
  try {
    graphs_.emplace(number, std::make_unique<Graph>());
  } catch (const std::bad_alloc&) {
    // The number stays used up and active; activeGraph() finds no graph.
  }
}

Graph* GraphRegistry::activeGraph() const {
  auto entry = graphs_.find(activeGraphNumber_);
  return entry == graphs_.end() ? nullptr : entry->second.get();
}

const char* GraphRegistry::recvString() noexcept {
  // With nothing pending, the last reply is returned again.
  if (!pending_.empty()) {
    reply_ = std::move(pending_.back());
    pending_.pop_back();
  }
  return reply_.c_str();
}

}  // namespace korvo
