// The command dispatcher: recognises a command text by its command word and
// runs exactly one operation on the registry.
#ifndef KORVO_INTERFACE_DISPATCHER_H_
#define KORVO_INTERFACE_DISPATCHER_H_

#include <string_view>

#include "registry/graph_registry.h"

namespace korvo {

// Runs the one operation that `command` names; an unrecognised command does
// nothing. May throw std::bad_alloc, leaving the registry as the operation
// documents (no command leaves a half-made change).
void dispatchCommand(GraphRegistry& registry, std::string_view command);

// SendString: copies the zero-ended `command` (null is ignored) and
// dispatches it. Never throws.
void sendCommand(GraphRegistry& registry, const char* command) noexcept;

}  // namespace korvo

#endif  // KORVO_INTERFACE_DISPATCHER_H_
