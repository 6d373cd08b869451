// The GETNET query: lists the links of the active graph that fit a pattern.
#ifndef KORVO_QUERIES_GETNET_QUERY_H_
#define KORVO_QUERIES_GETNET_QUERY_H_

#include <string_view>

#include "registry/graph_registry.h"

namespace korvo {

// GETNET(first unit, first end, label, second end, second unit), empty fields
// open; the ")" is required. Makes one line per link found (the open slots'
// values, the link read from the pattern's first end) and then the count the
// pending texts. Without an active graph the reply becomes "0". A malformed
// command changes nothing. Throws std::bad_alloc with nothing changed.
// `arguments` is the text after "GETNET(".
void getNetQuery(GraphRegistry& registry, std::string_view arguments);

}  // namespace korvo

#endif  // KORVO_QUERIES_GETNET_QUERY_H_
