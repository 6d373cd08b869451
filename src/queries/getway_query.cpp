#include "queries/getway_query.h"

#include "queries/query_answer.h"
#include "search/way_search.h"
#include "syntax/argument_syntax.h"

namespace korvo {

void getWayQuery(GraphRegistry& registry, std::string_view arguments) {
  ArgumentReader args(arguments);
  std::string_view start;
  std::string startStorage;
  if (!args.textField(',', &start, &startStorage)) return;
  // A plain goal value runs to the first ")" and may hold ",".
  std::string_view goal;
  std::string goalStorage;
  if (!args.textField(')', &goal, &goalStorage)) return;

  const Graph* graph = activeGraphOrReplyZero(registry);
  if (graph == nullptr) return;
  WaySearchResult result = findWay(*graph, start, goal);
  switch (result.outcome) {
    case WayOutcome::kNoStart:
    case WayOutcome::kNoGoal:
      return;
    case WayOutcome::kNoWay:
      registry.setReply("NOWAY");
      return;
    case WayOutcome::kFound: {
      std::string text;
      text.reserve(result.chain.size() * 8);
      for (std::size_t i = 0; i < result.chain.size(); ++i) {
        if (i != 0) text.push_back(',');
        appendDecimal(text, result.chain[i]);
      }
      registry.setReply(std::move(text));
      return;
    }
  }
}

}  // namespace korvo
