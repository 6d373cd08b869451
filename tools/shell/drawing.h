// What .dot and .svg draw: the words after the command, and the part of the
// graph they pick. A drawing shows the whole graph, a neighbourhood
// (--around UNIT, --depth K links out, following links either way), or,
// on a graph too large to draw whole, a way with its neighbours. Above
// kMaxDrawnUnits units or kMaxDrawnLinks links a drawing is refused: its
// layout takes from seconds to minutes, and nobody can read it. (With
// Graphviz's sfdp, 500 units and 3000 links take about half a second;
// 20000 links among 450 units take seven.)
#ifndef KORVO_TOOLS_SHELL_DRAWING_H_
#define KORVO_TOOLS_SHELL_DRAWING_H_

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "shell/graph_snapshot.h"

namespace korvo::shell {

inline constexpr std::size_t kMaxDrawnUnits = 500;
inline constexpr std::size_t kMaxDrawnLinks = 3000;

struct DrawingRequest {
  std::string file;
  bool hasWay = false;
  std::string wayStart;  // shell text, as typed
  std::string wayGoal;
  bool hasAround = false;
  std::int32_t around = 0;
  int depth = 1;
};

// The arguments as the usage line shows them.
inline constexpr const char* kDrawingArguments =
    "FILE [--way START GOAL] [--around UNIT [--depth K]]";

// Reads the words after .dot or .svg. Fails with `*error` set (a short
// reason; the caller adds the usage line).
[[nodiscard]] bool parseDrawingWords(const std::vector<std::string>& words, DrawingRequest* request,
                                     std::string* error);

// The units within `depth` links of any of `seeds` (the seeds included).
std::set<std::int32_t> neighbourhood(const GraphSnapshot& graph,
                                     const std::vector<std::int32_t>& seeds, int depth);

// The links with both ends among `units` and the markers on them.
GraphSnapshot partOf(const GraphSnapshot& graph, const std::set<std::int32_t>& units);

}  // namespace korvo::shell

#endif  // KORVO_TOOLS_SHELL_DRAWING_H_
