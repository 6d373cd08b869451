#include "queries/getnet_query.h"

#include "queries/query_answer.h"

namespace korvo {

void getNetQuery(GraphRegistry& registry, std::string_view command) {
  auto args = ArgumentReader::afterCut(command, 7);
  if (!args) return;
  PatternHead head;
  std::string labelStorage;
  if (!readPatternHead(*args, &head, &labelStorage)) return;
  std::int32_t secondUnit = -1;
  std::size_t close = args->rest().find(')');
  if (close == std::string_view::npos) return;
  if (close != 0) secondUnit = args->integerAtStart().value_or(-1);

  const Graph* graph = registry.activeGraph();
  if (graph == nullptr) {
    registry.setReply("0");
    return;
  }
  std::vector<const NetLink*> found;
  graph->findLinks(found, head.unit, head.firstEnd, head.label, head.secondEnd, secondUnit);

  std::vector<std::string> lines;
  lines.reserve(found.size() + 1);
  for (const NetLink* link : found) {
    // Write the link as seen from the pattern's first end.
    const bool reversed = linkOrientation(link->unitNumber(), link->secondUnitNumber(), head.unit,
                                          secondUnit) == Orientation::kReversed;
    const std::int32_t near = reversed ? link->secondUnitNumber() : link->unitNumber();
    const std::int32_t far = reversed ? link->unitNumber() : link->secondUnitNumber();
    const bool nearArrow = reversed ? link->secondArrow() : link->firstArrow();
    const bool farArrow = reversed ? link->firstArrow() : link->secondArrow();

    ResultLine line;
    if (head.unit < 0) line.addNumber(near);
    if (head.firstEnd == EndSlot::kAny) line.addChar(nearArrow ? '<' : '-');
    if (!head.label) line.addText(link->label());
    if (head.secondEnd == EndSlot::kAny) line.addChar(farArrow ? '>' : '-');
    if (secondUnit < 0) line.addNumber(far);
    lines.push_back(line.take());
  }
  publishResultLines(registry, std::move(lines));
}

}  // namespace korvo
