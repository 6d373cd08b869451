// .dot: the active graph as Graphviz DOT. Every unit that an element names is
// a node, labelled with its number and the markers on it; every link is an
// edge labelled with its label, with an arrowhead at each end that carries
// an arrow, drawn in the direction it leads (first unit to second when it
// leads nowhere). A way, when given, is drawn in
// red: its units and, between each two of them, the link that leads from one
// to the next (the last such link in the order of adding, the one the path
// search's tie rule takes). Above kMaxLayeredUnits units or kMaxLayeredLinks
// links the drawing asks Graphviz for a force-directed layout (sfdp), which
// stays readable and quick where layers grow too wide (the layered layout's
// time grows steeply with the links: 80 units take a quarter of a second
// with 120 links, seven seconds with 240).
#ifndef KORVO_TOOLS_SHELL_DOT_WRITER_H_
#define KORVO_TOOLS_SHELL_DOT_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/graph_snapshot.h"
#include "shell/text_codec.h"

namespace korvo::shell {

inline constexpr std::size_t kMaxLayeredUnits = 80;
inline constexpr std::size_t kMaxLayeredLinks = 100;

struct WayHighlight {
  std::string start;  // the start and goal values, module bytes
  std::string goal;
  std::vector<std::int32_t> chain;  // empty: no way
};

// The DOT text, UTF-8; `way` may be null.
std::string dotText(const GraphSnapshot& graph, const TextCodec& codec, const WayHighlight* way);

}  // namespace korvo::shell

#endif  // KORVO_TOOLS_SHELL_DOT_WRITER_H_
