/*
 * Turns numbers from the registry and its active graph into decimal reply texts.
 */
#include "commands/number_commands.h"

#include <string>

namespace korvo {

void newCommand(GraphRegistry& registry, std::string_view) noexcept { registry.createGraph(); }

void getActivNumberCommand(GraphRegistry& registry, std::string_view) {
  std::string text;
  appendDecimal(text, registry.activeGraphNumber());
  registry.setReply(std::move(text));
}

void getNewUnitNumberCommand(GraphRegistry& registry, std::string_view) {
  std::string text;
  if (Graph* graph = registry.activeGraph()) {
    if (auto unit = graph->takeNewUnitNumber()) appendDecimal(text, *unit);
  }
  // Runs even with an empty text, so that an earlier reply cannot pass for a new number.
  registry.setReply(std::move(text));
}

}  // namespace korvo
