// The pattern head: the four fields that GETNET and GETMARKER patterns start
// with (unit, first end, label, second end), each of them open when empty.
#ifndef KORVO_SYNTAX_PATTERN_HEAD_H_
#define KORVO_SYNTAX_PATTERN_HEAD_H_

#include <string>

#include "graph/graph.h"
#include "syntax/argument_syntax.h"

namespace korvo {

// Reads the four leading fields of a query pattern (unit, first end, label,
// second end) and the "," after the second end into the slots they share;
// a slot stays open when its field is empty (a unit also when it is negative
// or has no number). False when the command is malformed. `pattern->label`
// may point into `*labelStorage`.
[[nodiscard]] bool readPatternHead(ArgumentReader& args, ElementPattern* pattern,
                                   std::string* labelStorage);

}  // namespace korvo

#endif  // KORVO_SYNTAX_PATTERN_HEAD_H_
