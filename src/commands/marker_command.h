// The MARKER command: adds one marker to the active graph; never answers.
#ifndef KORVO_COMMANDS_MARKER_COMMAND_H_
#define KORVO_COMMANDS_MARKER_COMMAND_H_

#include <string_view>

#include "registry/graph_registry.h"

namespace korvo {

// MARKER(unit, first end, label, second end, value); `arguments` is the
// text after "MARKER(".
// A plain value ends at its ")" and may hold ","; a quoted one needs no ")".
// A malformed command changes nothing; so does one without an active graph.
// Throws std::bad_alloc with the graph unchanged.
void markerCommand(GraphRegistry& registry, std::string_view arguments);

}  // namespace korvo

#endif  // KORVO_COMMANDS_MARKER_COMMAND_H_
