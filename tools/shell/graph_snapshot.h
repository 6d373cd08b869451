// The active graph as the shell reads it out of the module with
// GETNET(,,,,) and GETMARKER(,,,,), so that it works with any build of the
// module: every link and marker in the order of adding, each with the
// module's own result line and its fields.
#ifndef KORVO_TOOLS_SHELL_GRAPH_SNAPSHOT_H_
#define KORVO_TOOLS_SHELL_GRAPH_SNAPSHOT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/element_lines.h"
#include "shell/module_session.h"

namespace korvo::shell {

struct GraphSnapshot {
  std::string graphNumber;             // as getActivNumber answers it
  std::vector<std::string> linkLines;  // GETNET(,,,,) lines, order of adding
  std::vector<LinkRecord> links;       // the same, read
  std::vector<std::string> markerLines;
  std::vector<MarkerRecord> markers;

  // Every unit that an element names, ascending, each once.
  std::vector<std::int32_t> units() const;

  // "1 link, 2 markers" and the like.
  std::string sizeText() const;
};

// Why a reading of the graph ended early: the session's stop check (Ctrl-C)
// asked it to; nothing was changed.
inline constexpr std::string_view kGraphReadStopped =
    "interrupted while reading the graph, so nothing was printed or written; the graph "
    "stays as it is";

// Reads the active graph into `*snapshot`. Fails with `*error` set when there
// is no active graph, an answer is not in the form the queries give, or the
// session's stop check stopped the reading (kGraphReadStopped).
[[nodiscard]] bool readActiveGraph(ModuleSession& session, GraphSnapshot* snapshot,
                                   std::string* error);

}  // namespace korvo::shell

#endif  // KORVO_TOOLS_SHELL_GRAPH_SNAPSHOT_H_
