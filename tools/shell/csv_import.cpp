/*
 * Turns CSV text into NET or MARKER commands. importRows() has nextRow() cut one row at a time
 * from the text, moving a shared position and line counter forward, and hands each row that is not
 * blank to convert(), which builds a command or says why the row is bad. Bad rows other than a
 * header stay in the result with their line number, so one of them does not stop the rest.
 */
#include "shell/csv_import.h"

#include <cstdint>

#include "shell/element_lines.h"
#include "shell/whole_number.h"

namespace korvo::shell {
namespace {

struct CsvRow {
  std::size_t line = 0;
  std::vector<std::string> fields;
  std::string error;
};

// Splits `text` into rows of fields; `*at` moves past the row read.
bool nextRow(std::string_view text, std::size_t* at, std::size_t* line, CsvRow* row) {
  if (*at >= text.size()) return false;
  row->line = *line;
  // Starts with one empty field, so back() below is valid and a row has at least one field.
  row->fields.assign(1, std::string());
  row->error.clear();
  bool quoted = false;
  bool wasQuoted = false;
  while (*at < text.size()) {
    const char c = text[(*at)++];
    if (quoted) {
      if (c == '"' && *at < text.size() && text[*at] == '"') {
        row->fields.back().push_back('"');
        ++*at;
      } else if (c == '"') {
        quoted = false;
      } else {
        // A line break inside quotes belongs to the field but is still counted, which keeps the
        // line numbers of later rows right.
        if (c == '\n') ++*line;
        row->fields.back().push_back(c);
      }
      continue;
    }
    if (c == '\n') break;
    // Drops the CR of a CRLF; the LF then ends the row. A lone CR is kept as text.
    if (c == '\r' && *at < text.size() && text[*at] == '\n') continue;
    if (c == ',') {
      row->fields.emplace_back();
      wasQuoted = false;
    } else if (c == '"' && row->fields.back().empty() && !wasQuoted) {
      quoted = wasQuoted = true;
    } else {
      // Quotes that do not open a field are plain text: a"b stays as it is. Text after a closing
      // quote is joined on, so "a"b gives ab.
      row->fields.back().push_back(c);
    }
  }
  if (quoted) row->error = "a quoted field is not closed";
  ++*line;
  return true;
}

std::string trimmed(const std::string& text) {
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return {};
  return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

bool readUnit(const std::string& field, std::int32_t* unit) {
  return readWholeNumber(trimmed(field), unit);
}

// The two end fields for an arrow column; false when it names none.
bool readArrow(const std::string& field, std::string* ends) {
  // The result is two one-byte ends joined by a comma, which convert() takes apart by position:
  // "<,-" gives "<" with substr(0, 1) and "-" with substr(2).
  const std::string text = trimmed(field);
  if (text.empty() || text == ">" || text == "->") {
    *ends = "-,>";
  } else if (text == "<" || text == "<-") {
    *ends = "<,-";
  } else if (text == "<>" || text == "<->") {
    *ends = "<,>";
  } else if (text == "-" || text == "none") {
    *ends = "-,-";
  } else {
    return false;
  }
  return true;
}

// The command for one row, or the reason it is bad.
ImportedRow convert(const CsvRow& row, ImportKind kind) {
  ImportedRow out;
  out.line = row.line;
  if (!row.error.empty()) {
    out.error = row.error;
    return out;
  }
  const std::vector<std::string>& f = row.fields;
  const bool links = kind == ImportKind::kLinks;
  const std::size_t most = links ? 4 : 3;
  if (f.size() < 2 || f.size() > most) {
    out.error = std::string("expected ") +
                (links ? "2 to 4 fields (first unit, second unit, label, arrow)"
                       : "2 or 3 fields (unit, value, label)") +
                ", found " + std::to_string(f.size());
    return out;
  }
  std::int32_t first = 0;
  if (!readUnit(f[0], &first)) {
    out.error = "the " + std::string(links ? "first unit" : "unit") + " '" + f[0] +
                "' is not a whole number in the 32-bit range";
    return out;
  }
  const std::string label = f.size() > 2 ? f[2] : std::string();
  if (!links) {
    out.command = "MARKER(" + std::to_string(first) + ",-," + quoteText(label) + ",-," +
                  quoteText(f[1]) + ")";
    return out;
  }
  std::int32_t second = 0;
  if (!readUnit(f[1], &second)) {
    out.error = "the second unit '" + f[1] + "' is not a whole number in the 32-bit range";
    return out;
  }
  std::string ends;
  if (!readArrow(f.size() > 3 ? f[3] : std::string(), &ends)) {
    // f[3] exists here, as a missing arrow is passed as empty text, which readArrow() accepts.
    out.error = "the arrow '" + f[3] + "' is none of >, <, <>, - (or ->, <-, <->, none)";
    return out;
  }
  out.command = "NET(" + std::to_string(first) + "," + ends.substr(0, 1) + "," + quoteText(label) +
                "," + ends.substr(2) + "," + std::to_string(second) + ")";
  return out;
}

}  // namespace

std::vector<ImportedRow> importRows(std::string_view text, ImportKind kind) {
  std::vector<ImportedRow> rows;
  std::size_t at = 0;
  std::size_t line = 1;
  CsvRow row;
  bool first = true;
  while (nextRow(text, &at, &line, &row)) {
    // Skipped before `first` is cleared, so a header may follow blank lines. A row of "," has two
    // fields and is not blank.
    if (row.error.empty() && row.fields.size() == 1 && trimmed(row.fields[0]).empty()) continue;
    ImportedRow converted = convert(row, kind);
    std::int32_t unit = 0;
    // A header names its columns where the first row's units would be.
    const bool header = first && !converted.error.empty() && row.error.empty() &&
                        !row.fields.empty() && !readUnit(row.fields[0], &unit);
    first = false;
    // Of the fields, the first alone is tested as a unit: "from,to" is dropped as a header, while
    // "1,x" is kept with its error.
    if (!header) rows.push_back(std::move(converted));
  }
  return rows;
}

}  // namespace korvo::shell
