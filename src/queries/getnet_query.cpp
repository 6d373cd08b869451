/*
 * Parses a link pattern, searches the active graph with it and publishes one line for each link
 * found, turned to match the pattern's ends.
 */
#include "queries/getnet_query.h"

#include "queries/query_answer.h"
#include "syntax/pattern_head.h"

namespace korvo {

void getNetQuery(GraphRegistry& registry, std::string_view arguments) {
  ArgumentReader args(arguments);
  LinkPattern pattern;
  std::string labelStorage;
  if (!readPatternHead(args, &pattern, &labelStorage)) return;
  std::size_t close = args.rest().find(')');
  if (close == std::string_view::npos) return;
  // A field that yields no integer becomes -1, which leaves the second unit open just as an empty
  // field does.
  if (close != 0) pattern.secondUnit = args.integerAtStart().value_or(-1);

  // Looked up only after parsing, so a malformed command returns before the reply can become "0".
  const Graph* graph = activeGraphOrReplyZero(registry);
  if (graph == nullptr) return;
  std::vector<const NetLink*> found;
  graph->findLinks(pattern, &found);

  std::vector<std::string> lines;
  lines.reserve(found.size() + 1);
  for (const NetLink* link : found) {
    // Write the link as seen from the pattern's first end.
    const bool reversed =
        linkOrientation(link->unitNumber(), link->secondUnitNumber(), pattern.unit,
                        pattern.secondUnit) == Orientation::kReversed;
    // For a link stored as 3 to 8 and a pattern with first unit 8 and second open, near is 8 and
    // far is 3. The arrows must swap with the units, or each would be shown at the wrong end.
    const std::int32_t near = reversed ? link->secondUnitNumber() : link->unitNumber();
    const std::int32_t far = reversed ? link->unitNumber() : link->secondUnitNumber();
    const bool nearArrow = reversed ? link->secondArrow() : link->firstArrow();
    const bool farArrow = reversed ? link->firstArrow() : link->secondArrow();

    ResultLine line;
    if (pattern.unit < 0) line.addNumber(near);
    if (pattern.firstEnd == EndSlot::kAny) line.addChar(nearArrow ? '<' : '-');
    if (!pattern.label) line.addText(link->label());
    if (pattern.secondEnd == EndSlot::kAny) line.addChar(farArrow ? '>' : '-');
    // In that example only this number, 3, is written, as unit 8 was given.
    if (pattern.secondUnit < 0) line.addNumber(far);
    lines.push_back(line.take());
  }
  publishResultLines(registry, std::move(lines));
}

}  // namespace korvo
