/*
 * Finds the graph a query works on, or leaves a ready reply, and hands finished lines to the
 * registry.
 */
#include "queries/query_answer.h"

namespace korvo {

const Graph* activeGraphOrReplyZero(GraphRegistry& registry) {
  const Graph* graph = registry.activeGraph();
  if (graph == nullptr) registry.setReply("0");
  return graph;
}

void publishResultLines(GraphRegistry& registry, std::vector<std::string> lines) {
  std::string count;
  // Counted before the count itself is added; no lines still leave "0" pending.
  appendDecimal(count, static_cast<std::int32_t>(lines.size()));
  lines.push_back(std::move(count));
  registry.replacePending(std::move(lines));
}

}  // namespace korvo
