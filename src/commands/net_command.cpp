#include "commands/net_command.h"

#include "syntax/element_fields.h"

namespace korvo {

void netCommand(GraphRegistry& registry, std::string_view arguments) {
  ArgumentReader args(arguments);
  ElementFields fields;
  std::string labelStorage;
  if (!readElementFields(args, &fields, &labelStorage)) return;
  // The second unit ends at the first byte that is not part of the number;
  // nothing after it is looked at, a ")" included.
  const std::int32_t secondUnit = args.integerAtStart().value_or(0);

  if (Graph* graph = registry.activeGraph()) {
    graph->addLink(fields.unit, fields.firstArrow, fields.label, fields.secondArrow, secondUnit);
  }
}

}  // namespace korvo
