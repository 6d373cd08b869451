// Helpers shared by the core tests: a session on a fresh registry, and the
// rendering of a graph's state as one string.
#ifndef KORVO_TESTS_TEST_SUPPORT_H_
#define KORVO_TESTS_TEST_SUPPORT_H_

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "element_text.h"
#include "graph/graph.h"
#include "interface/dispatcher.h"
#include "registry/graph_registry.h"

namespace korvo::testing {

// Every element's text form, links then markers, one per line.
inline std::string renderGraph(const Graph& graph) {
  std::string text;
  for (const NetLink& link : graph.links()) text += textForm(link) + "\n";
  for (const Marker& marker : graph.markers()) text += textForm(marker) + "\n";
  return text;
}

// A fresh registry driven the way the exports drive it.
class Session {
 public:
  void send(const std::string& command) { sendCommand(registry, command.c_str()); }
  void sendAll(const std::vector<std::string>& commands) {
    for (const auto& command : commands) send(command);
  }
  std::string recv() { return registry.recvString(); }

  // Sends a query and reads its answer: the count, then as many lines,
  // returned in the order of adding (the reverse of the order received).
  std::vector<std::string> query(const std::string& command) {
    send(command);
    int count = std::atoi(recv().c_str());
    std::vector<std::string> lines(static_cast<std::size_t>(count));
    for (int i = count - 1; i >= 0; --i) lines[static_cast<std::size_t>(i)] = recv();
    return lines;
  }

  // The active graph rendered, or "no graph".
  std::string graphText() const {
    const Graph* graph = registry.activeGraph();
    return graph == nullptr ? "no graph" : renderGraph(*graph);
  }

  GraphRegistry registry;
};

}  // namespace korvo::testing

#endif  // KORVO_TESTS_TEST_SUPPORT_H_
