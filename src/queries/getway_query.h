// The GETWAY path search command.
#ifndef KORVO_QUERIES_GETWAY_QUERY_H_
#define KORVO_QUERIES_GETWAY_QUERY_H_

#include <string_view>

#include "registry/graph_registry.h"

namespace korvo {

// GETWAY(start value, goal value). The reply becomes the shortest chain of
// unit numbers joined by "," (see findWay), "NOWAY", or "0" without an active
// graph. A malformed command, or a value that no marker carries, leaves the
// reply unchanged. Never touches the pending texts. Throws std::bad_alloc
// with nothing changed. `arguments` is the text after "GETWAY(".
void getWayQuery(GraphRegistry& registry, std::string_view arguments);

}  // namespace korvo

#endif  // KORVO_QUERIES_GETWAY_QUERY_H_
