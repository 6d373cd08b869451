// The GETMARKER query: lists the markers of the active graph that fit a
// pattern.
#ifndef KORVO_QUERIES_GETMARKER_QUERY_H_
#define KORVO_QUERIES_GETMARKER_QUERY_H_

#include <string_view>

#include "registry/graph_registry.h"

namespace korvo {

// GETMARKER(unit, first end, label, second end, value), empty fields open; a
// ")" is needed only after a plain value. Makes one line per marker found
// (the open slots' values) and then the count the pending texts. Without an
// active graph the reply becomes "0". A malformed command changes nothing.
// Throws std::bad_alloc with nothing changed. `arguments` is the text after
// "GETMARKER(".
void getMarkerQuery(GraphRegistry& registry, std::string_view arguments);

}  // namespace korvo

#endif  // KORVO_QUERIES_GETMARKER_QUERY_H_
