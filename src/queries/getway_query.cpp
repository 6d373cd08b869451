#include "queries/getway_query.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "queries/query_answer.h"
#include "search/way_search.h"
#include "syntax/argument_syntax.h"

namespace korvo {
namespace {

// A unit's magnitude and the length of its decimal form (with the sign),
// measured by comparisons with the powers of ten, not a division a digit:
// a chain as long as the graph writes every unit.
std::uint32_t magnitudeOf(std::int32_t unit) {
  return unit < 0 ? 0u - static_cast<std::uint32_t>(unit) : static_cast<std::uint32_t>(unit);
}

std::size_t decimalLength(std::int32_t unit) {
  static constexpr std::uint32_t kPowers[] = {10,      100,      1000,      10000,     100000,
                                              1000000, 10000000, 100000000, 1000000000};
  const std::uint32_t magnitude = magnitudeOf(unit);
  std::size_t length = unit < 0 ? 2 : 1;
  for (const std::uint32_t power : kPowers) length += magnitude >= power ? 1 : 0;
  return length;
}

// Writes `unit` as "%d" does into out[0, length), length =
// decimalLength(unit), two digits at a time from the last: the text of a
// long chain is sized once and filled in place, with no append a unit.
void writeDecimal(char* out, std::size_t length, std::int32_t unit) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char* end = out + length;
  std::uint32_t rest = magnitudeOf(unit);
  while (rest >= 100) {
    const std::uint32_t pair = 2 * (rest % 100);
    rest /= 100;
    *--end = kPairs[pair + 1];
    *--end = kPairs[pair];
  }
  if (rest >= 10) {
    *--end = kPairs[2 * rest + 1];
    *--end = kPairs[2 * rest];
  } else {
    *--end = static_cast<char>('0' + rest);
  }
  if (unit < 0) out[0] = '-';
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
      std::string text(length, ',');
      char* at = text.data();
      for (const std::int32_t unit : result.chain) {
        const std::size_t unitLength = decimalLength(unit);
        writeDecimal(at, unitLength, unit);
        at += unitLength + 1;  // past the "," that follows
      }
      registry.setReply(std::move(text));
      return;
    }
  }
}

}  // namespace korvo
