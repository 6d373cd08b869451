// Pieces shared by the queries: the active graph or the reply "0"; and for
// the GETNET and GETMARKER answers, the result line that holds only the open
// slots, and handing the lines over to the registry as the pending texts.
#ifndef KORVO_QUERIES_QUERY_ANSWER_H_
#define KORVO_QUERIES_QUERY_ANSWER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graph/graph.h"
#include "registry/graph_registry.h"

namespace korvo {

// The active graph. Without one the reply becomes "0" and the result is
// null, which leaves the query nothing to do but return.
const Graph* activeGraphOrReplyZero(GraphRegistry& registry);

// Builds one result line: the values of the open slots, joined by ",".
class ResultLine {
 public:
  void addNumber(std::int32_t number) {
    separate();
    appendDecimal(text_, number);
  }
  void addChar(char c) {
    separate();
    text_.push_back(c);
  }
  void addText(std::string_view text) {
    separate();
    appendQuoted(text_, text);
  }
  std::string take() { return std::move(text_); }

 private:
  void separate() {
    if (any_) text_.push_back(',');
    any_ = true;
  }

  std::string text_;
  bool any_ = false;
};

// Makes `lines` and then their count the pending texts, replacing whatever
// was pending; the host reads the count first.
void publishResultLines(GraphRegistry& registry, std::vector<std::string> lines);

}  // namespace korvo

#endif  // KORVO_QUERIES_QUERY_ANSWER_H_
