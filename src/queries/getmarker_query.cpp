#include "queries/getmarker_query.h"

#include "queries/query_answer.h"

namespace korvo {

void getMarkerQuery(GraphRegistry& registry, std::string_view command) {
  auto args = ArgumentReader::afterCut(command, 10);
  if (!args) return;
  PatternHead head;
  std::string labelStorage;
  if (!readPatternHead(*args, &head, &labelStorage)) return;
  std::optional<std::string_view> value;
  std::string valueStorage;
  if (!args->rest().empty() && !args->startsWith(')')) {
    std::string_view given;
    if (!args->textField(')', &given, &valueStorage)) return;
    value = given;
  }

  const Graph* graph = registry.activeGraph();
  if (graph == nullptr) {
    registry.setReply("0");
    return;
  }
  std::vector<const Marker*> found;
  graph->findMarkers(found, head.unit, head.firstEnd, head.label, head.secondEnd, value);

  std::vector<std::string> lines;
  lines.reserve(found.size() + 1);
  for (const Marker* marker : found) {
    ResultLine line;
    if (head.unit < 0) line.addNumber(marker->unitNumber());
    if (head.firstEnd == EndSlot::kAny) line.addChar(marker->firstArrow() ? '<' : '-');
    if (!head.label) line.addText(marker->label());
    if (head.secondEnd == EndSlot::kAny) line.addChar(marker->secondArrow() ? '>' : '-');
    if (!value) line.addText(marker->value());
    lines.push_back(line.take());
  }
  publishResultLines(registry, std::move(lines));
}

}  // namespace korvo
