// The four fields that NET and MARKER commands share, in their order: unit,
// first end, label, second end (with the "," after it).
#ifndef KORVO_SYNTAX_ELEMENT_FIELDS_H_
#define KORVO_SYNTAX_ELEMENT_FIELDS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "syntax/argument_syntax.h"

namespace korvo {

struct ElementFields {
  std::int32_t unit = 0;
  bool firstArrow = false;
  std::string_view label;
  bool secondArrow = false;
};

// Reads the shared fields; afterwards the rest starts at the last field.
// False when the command is malformed. `fields->label` may point into
// `*labelStorage` or into the command.
[[nodiscard]] bool readElementFields(ArgumentReader& args, ElementFields* fields,
                                     std::string* labelStorage);

}  // namespace korvo

#endif  // KORVO_SYNTAX_ELEMENT_FIELDS_H_
