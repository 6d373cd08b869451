// GraphRegistry: all of the module's state — the numbered graphs, the active
// graph, the reply text and the stack of pending answer texts.
//
// Graph numbers are handed out 1, 2, 3, ... and never reused; only the graph
// created last is reachable (activeGraph). The registry owns every graph
// until it is destroyed. Everything below the exports takes a GraphRegistry&,
// so independent registries can live side by side (each test builds its own).
#ifndef KORVO_REGISTRY_GRAPH_REGISTRY_H_
#define KORVO_REGISTRY_GRAPH_REGISTRY_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graph/graph.h"

namespace korvo {

class GraphRegistry {
 public:
  GraphRegistry() = default;
  GraphRegistry(const GraphRegistry&) = delete;
  GraphRegistry& operator=(const GraphRegistry&) = delete;

  // "new": hands out the next graph number and makes it active. Without
  // memory for the graph the number is used up and active all the same, with
  // no graph behind it. Once 2147483647 has been handed out, does nothing.
  void createGraph() noexcept;

  // The active graph, or null when none was created or it had no memory.
  Graph* activeGraph() const;

  // The active graph number; 0 before the first "new".
  std::int32_t activeGraphNumber() const { return activeGraphNumber_; }

  const std::string& reply() const { return reply_; }
  void setReply(std::string text) noexcept { reply_ = std::move(text); }

  // The pending texts; the host reads them from the back.
  const std::vector<std::string>& pending() const { return pending_; }

  // Discards the pending texts and makes `texts` pending instead; the last
  // of them is read first.
  void replacePending(std::vector<std::string> texts) noexcept { pending_ = std::move(texts); }

  // RecvString: moves the last pending text, if any, into the reply, and
  // returns the reply, valid until the registry is next changed.
  const char* recvString() noexcept;

  // Scratch space for the copy of the host's command text, kept between
  // calls so that short commands cost no allocation.
  std::string& commandBuffer() { return commandBuffer_; }

 private:
  std::int64_t nextGraphNumber_ = 1;  // 64 bits so that exhaustion is representable
  std::int32_t activeGraphNumber_ = 0;
  std::string reply_;
  std::map<std::int32_t, std::unique_ptr<Graph>> graphs_;
  std::vector<std::string> pending_;
  std::string commandBuffer_;
};

}  // namespace korvo

#endif  // KORVO_REGISTRY_GRAPH_REGISTRY_H_
