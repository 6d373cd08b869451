/*
 * Reads all the fields before it looks up the graph, so a failed read adds nothing.
 */
#include "commands/marker_command.h"

#include "syntax/element_fields.h"

namespace korvo {

void markerCommand(GraphRegistry& registry, std::string_view arguments) {
  ArgumentReader args(arguments);
  ElementFields fields;
  // Must outlive the addMarker call, since the label view may point into it.
  std::string labelStorage;
  if (!readElementFields(args, &fields, &labelStorage)) return;
  std::string_view value;
  std::string valueStorage;
  if (!args.textField(')', &value, &valueStorage)) return;

  if (Graph* graph = registry.activeGraph()) {
    graph->addMarker(fields.unit, fields.firstArrow, fields.label, fields.secondArrow, value);
  }
}

}  // namespace korvo
