// The commands on the numbers: "new" makes a graph, "getActivNumber" and
// "getNewUnitNumber" answer with a number in the reply.
#ifndef KORVO_COMMANDS_NUMBER_COMMANDS_H_
#define KORVO_COMMANDS_NUMBER_COMMANDS_H_

#include <string_view>

#include "registry/graph_registry.h"

namespace korvo {

// "new": hands out the next graph number and makes it active (see
// GraphRegistry::createGraph). `arguments` is always empty.
void newCommand(GraphRegistry& registry, std::string_view arguments) noexcept;

// "getActivNumber": the reply becomes the active graph number ("0" before
// the first "new").
void getActivNumberCommand(GraphRegistry& registry, std::string_view arguments);

// "getNewUnitNumber": the reply becomes a fresh unit number of the active
// graph, or the empty text when there is no active graph or no number left.
void getNewUnitNumberCommand(GraphRegistry& registry, std::string_view arguments);

}  // namespace korvo

#endif  // KORVO_COMMANDS_NUMBER_COMMANDS_H_
