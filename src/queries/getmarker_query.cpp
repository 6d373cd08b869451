/*
 * Parses a marker pattern, searches the active graph with it and publishes one line for each
 * marker found.
 */
#include "queries/getmarker_query.h"

#include "queries/query_answer.h"
#include "syntax/pattern_head.h"

namespace korvo {

void getMarkerQuery(GraphRegistry& registry, std::string_view arguments) {
  ArgumentReader args(arguments);
  MarkerPattern pattern;
  std::string labelStorage;
  if (!readPatternHead(args, &pattern, &labelStorage)) return;
  // Declared outside the block because the pattern may still view it during the search.
  std::string valueStorage;
  // With nothing left, or ")" next, the value stays absent and fits any marker.
  if (!args.rest().empty() && !args.startsWith(')')) {
    std::string_view given;
    if (!args.textField(')', &given, &valueStorage)) return;
    pattern.value = given;
  }

  const Graph* graph = activeGraphOrReplyZero(registry);
  if (graph == nullptr) return;
  std::vector<const Marker*> found;
  graph->findMarkers(pattern, &found);

  std::vector<std::string> lines;
  // The extra place is for the count that follows the lines.
  lines.reserve(found.size() + 1);
  for (const Marker* marker : found) {
    ResultLine line;
    // Slots fixed by the pattern are left out, since the caller already knows them.
    if (pattern.unit < 0) line.addNumber(marker->unitNumber());
    if (pattern.firstEnd == EndSlot::kAny) line.addChar(marker->firstArrow() ? '<' : '-');
    if (!pattern.label) line.addText(marker->label());
    if (pattern.secondEnd == EndSlot::kAny) line.addChar(marker->secondArrow() ? '>' : '-');
    if (!pattern.value) line.addText(marker->value());
    lines.push_back(line.take());
  }
  publishResultLines(registry, std::move(lines));
}

}  // namespace korvo
