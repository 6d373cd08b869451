#include "queries/way_search.h"

namespace korvo {

WaySearchResult findWay(const Graph&, std::string_view, std::string_view) {
  return {};
}

}  // namespace korvo
