// The NET command: adds one link to the active graph; never answers.
#ifndef KORVO_COMMANDS_NET_COMMAND_H_
#define KORVO_COMMANDS_NET_COMMAND_H_

#include <string_view>

#include "registry/graph_registry.h"

namespace korvo {

// NET(first unit, first end, label, second end, second unit); `arguments`
// is the text after "NET(".
// A malformed command changes nothing; so does one without an active graph.
// Throws std::bad_alloc with the graph unchanged.
void netCommand(GraphRegistry& registry, std::string_view arguments);

}  // namespace korvo

#endif  // KORVO_COMMANDS_NET_COMMAND_H_
