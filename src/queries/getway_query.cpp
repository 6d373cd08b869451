#include "queries/getway_query.h"

#include "queries/query_answer.h"
#include "search/way_search.h"
#include "syntax/argument_syntax.h"

namespace korvo {
namespace {

// The length of `unit` written by appendDecimal: a comparison with each
// power of ten, not a division a digit (a chain as long as the graph
// measures every unit).
std::size_t decimalLength(std::int32_t unit) {
  static constexpr std::uint32_t kPowers[] = {10,      100,      1000,      10000,     100000,
                                              1000000, 10000000, 100000000, 1000000000};
  const std::uint32_t magnitude =
      unit < 0 ? 0u - static_cast<std::uint32_t>(unit) : static_cast<std::uint32_t>(unit);
  std::size_t length = unit < 0 ? 2 : 1;
  for (const std::uint32_t power : kPowers) length += magnitude >= power ? 1 : 0;
  return length;
}

}  // namespace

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
      // Sized exactly: a long chain of large numbers would otherwise grow
      // the text by doubling, beyond the search's own working data.
      std::size_t length = result.chain.size() - 1;
      for (const std::int32_t unit : result.chain) length += decimalLength(unit);
      std::string text;
      text.reserve(length);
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
