// .import: rows of a CSV file as module commands. Fields are separated by
// ","; a field in double quotes may hold "," and line breaks, and "" inside
// it is one double quote. Blank lines are skipped, and so is a first row
// whose unit fields are not numbers (a header).
//
// Links, one per row: first unit, second unit, optional label, optional
// arrow: ">" or "->" (the default) leads from the first unit to the second,
// "<" or "<-" from the second to the first, "<>" both ends, "-" or "none"
// neither. Markers (.import --markers), one per row: unit, value, optional
// label.
#ifndef KORVO_TOOLS_SHELL_CSV_IMPORT_H_
#define KORVO_TOOLS_SHELL_CSV_IMPORT_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvo::shell {

enum class ImportKind { kLinks, kMarkers };

struct ImportedRow {
  std::size_t line = 0;  // where the row starts, from 1
  std::string command;   // empty when the row is bad
  std::string error;     // why the row is bad
};

// The rows of `text` (already module bytes) as NET or MARKER commands.
std::vector<ImportedRow> importRows(std::string_view text, ImportKind kind);

}  // namespace korvo::shell

#endif  // KORVO_TOOLS_SHELL_CSV_IMPORT_H_
