/*
 * Carries out the commands that move a whole graph or a CSV file between disk and the module. Dump
 * and save share writeDump, which reads the active graph into a snapshot, turns it into script
 * text, and prints that or writes it. Open looks ahead to a script's first command, starts a graph
 * if the script does not, and hands the text to the script runner. Import reads, converts and
 * parses the whole file before it sends the rows one by one.
 */
#include "shell/file_commands.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/interrupt.h"
#include "shell/command_check.h"
#include "shell/command_words.h"
#include "shell/csv_import.h"
#include "shell/dump_writer.h"
#include "shell/file_text.h"
#include "shell/graph_snapshot.h"
#include "shell/script_format.h"

namespace korvo::shell {
namespace {

// `text` as one word of a dot-command (words.h): quoted where it must be.
std::string asWord(std::string_view text) {
  // Empty text must be quoted, or the word would vanish. A backslash alone forces no quotes, but
  // inside them it is doubled: a\b stays as it is, while a b\c becomes "a b\\c".
  if (!text.empty() && text.find_first_of(" \t\"") == std::string_view::npos) {
    return std::string(text);
  }
  std::string word = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') word.push_back('\\');
    word.push_back(c);
  }
  return word + "\"";
}

// The script that rebuilds the active graph, printed or written to `file`.
bool writeDump(DotContext& shell, const std::string& name, const std::string& file) {
  GraphSnapshot graph;
  std::string error;
  if (!readActiveGraph(shell.session, &graph, &error)) {
    shell.console.reportError(name + ": " + error);
    return false;
  }
  const std::string script = dumpScript(graph, shell.settings.codec);
  if (file.empty()) {
    // The views point into script, so it must stay alive and unchanged until printLines returns.
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    std::string_view line;
    while (nextLine(script, &at, &line)) lines.push_back(line);
    return shell.console.printLines(name + ": ", lines.size(),
                                    [&](std::size_t i) { shell.console.print(lines[i]); });
  }
  // The file is opened only once the script is complete, so a failed or interrupted reading of the
  // graph leaves an existing file as it was.
  if (!writeWholeFile(file, script, &error)) {
    shell.console.reportError(name + ": cannot write '" + file + "': " + error);
    return false;
  }
  return true;
}

// How many rows of an .import went in, and how many were left out.
struct ImportCount {
  // After each row, added + bad equals taken.
  std::size_t added = 0;
  std::size_t bad = 0;
  std::size_t taken = 0;  // the rows tried before Ctrl-C
};

ImportCount sendRows(DotContext& shell, const std::string& path,
                     const std::vector<ImportedRow>& rows) {
  ImportCount count;
  shell.console.enter(path, nullptr);
  for (const ImportedRow& row : rows) {
    // Asked before the row is counted, so taken stays below the number of rows exactly when the
    // loop was cut short. An interrupt during the last row no longer matters here, and the import
    // counts as complete.
    if (platform::interruptPending()) break;
    ++count.taken;
    shell.console.line() = row.line;
    // An empty command marks a row that could not be turned into one. Its error text goes through
    // toShell because the rows were parsed from text in the module's encoding.
    if (row.command.empty()) {
      shell.console.reportError("bad row, left out: " + shell.settings.codec.toShell(row.error));
      ++count.bad;
    } else if (shell.sendToModule(row.command)) {
      ++count.added;
    } else {
      ++count.bad;
    }
  }
  shell.console.leave();
  return count;
}

// One added link and two bad rows from a.csv give: .import: 1 link added from 'a.csv', 2 bad rows
// left out.
void noteImported(DotContext& shell, const std::string& path, bool markers,
                  const ImportCount& count) {
  const std::size_t added = count.added;
  const std::size_t bad = count.bad;
  const char* noun =
      markers ? (added == 1 ? " marker" : " markers") : (added == 1 ? " link" : " links");
  std::string summary = ".import: " + std::to_string(added) + noun + " added from '" + path + "'";
  if (bad != 0) {
    summary += ", " + std::to_string(bad) + (bad == 1 ? " bad row" : " bad rows") + " left out";
  }
  shell.console.note(summary);
}

}  // namespace

bool dotDump(DotContext& shell, const DotCall& call) {
  return writeDump(shell, ".dump", call.words.empty() ? std::string() : call.words[0]);
}

// Reads words[0] without a check, so the caller must have made sure that there is a word; dotOpen
// relies on the same.
bool dotSave(DotContext& shell, const DotCall& call) {
  return writeDump(shell, ".save", call.words[0]);
}

bool dotOpen(DotContext& shell, const DotCall& call) {
  const std::string& path = call.words[0];
  std::string text;
  std::string error;
  if (!readWholeFile(path, &text, &error)) {
    shell.console.reportError(".open: cannot read '" + path + "': " + error);
    return false;
  }
  // A file that .save wrote makes its own graph; anything else gets one.
  std::size_t at = text.size() - withoutByteOrderMark(text).size();
  std::string_view line;
  std::size_t number = 0;
  // The comma operator counts each line before testing it, so number is the 1-based line where the
  // scan stopped: after two skipped lines, a command on the next gives 3.
  while (nextLine(text, &at, &line) && (++number, !isCommandLine(line))) {
  }
  // A file whose first command is none (a CSV file, say) would only make an
  // empty graph and a message for each of its lines.
  if (isCommandLine(line) && line[0] != '.' && recognise(line) == nullptr) {
    std::string message = ".open: '" + path + "' is not a file that .save wrote (line " +
                          std::to_string(number) + " is no command)";
    if (line.find(',') != std::string_view::npos) {
      message += "; for CSV rows: new, then .import " + asWord(path);
    }
    shell.console.reportError(message);
    return false;
  }
  // The line must be exactly new to count as the script's own start; a file that begins with a
  // dot-command gets a graph here first.
  if (line != "new" && !shell.sendToModule("new")) return false;
  // The scan only looked ahead: runText gets the text from its first byte, with the skipped lines,
  // so that its line numbers can match the file.
  return shell.scripts.runText(path, text);
}

bool dotImport(DotContext& shell, const DotCall& call) {
  // Two words must be --markers and a file; a single word is a file of links. The calls to back()
  // need at least one word.
  const bool markers = call.words.size() == 2;
  if (markers && call.words[0] != "--markers") {
    shell.console.reportError(call.usage());
    return false;
  }
  // Catches --markers given alone, which would otherwise be taken for the file's name.
  if (call.words.back() == "--markers") {
    shell.console.reportError(".import: no file named after --markers; " + call.usage());
    return false;
  }
  const std::string& path = call.words.back();
  std::string text;
  std::string converted;
  std::string error;
  if (!readWholeFile(path, &text, &error)) {
    shell.console.reportError(".import: cannot read '" + path + "': " + error);
    return false;
  }
  if (!shell.session.hasActiveGraph()) {
    shell.console.reportError(".import: " + std::string(kNoActiveGraph));
    return false;
  }
  // The whole text is converted before any row is sent, so a file that fails here adds nothing to
  // the graph.
  if (!shell.settings.codec.toModule(text, &converted, &error)) {
    shell.console.reportError(".import: '" + path + "': " + error);
    return false;
  }
  const std::vector<ImportedRow> rows =
      importRows(converted, markers ? ImportKind::kMarkers : ImportKind::kLinks);
  const ImportCount count = sendRows(shell, path, rows);
  if (count.taken < rows.size()) {
    shell.console.note(".import: interrupted after " + std::to_string(count.taken) + " of " +
                       std::to_string(rows.size()) + " rows of '" + path +
                       "'; the rows before stay added");
    return false;
  }
  // Outside interactive use a clean import stays silent, and only bad rows bring out the summary.
  if (shell.settings.interactive || count.bad != 0) noteImported(shell, path, markers, count);
  return count.bad == 0;
}

}  // namespace korvo::shell
