/*
 * Looks up a typed line that starts with a dot in one constant table and runs the handler found
 * there. runDotCommand cuts off the name, findDotCommand resolves it (whole or shortened), and the
 * rest is split into words and checked against the row's options and word counts before the
 * handler sees it. Handlers rely on those checks and index their words without testing again. They
 * share state through the DotContext: settings, console, script runner and session. A false result
 * means that the failure has already been reported.
 */
#include "shell/dot_commands.h"

#include <algorithm>
#include <optional>

#include "shell/command_check.h"
#include "shell/command_words.h"
#include "shell/drawing.h"
#include "shell/drawing_commands.h"
#include "shell/file_commands.h"
#include "shell/graph_snapshot.h"
#include "shell/script_format.h"
#include "shell/words.h"

namespace korvo::shell {
namespace {

// Commands known from other shells that have no namesake here, and what to
// use instead.
struct ShellHabit {
  // Compared with the whole typed name, dot included, so a shortened form such as .table finds no
  // advice here.
  std::string_view name;
  // Has no closing punctuation: unknownCommandAdvice adds a semicolon, because the error text goes
  // on with the pointer to .help.
  std::string_view advice;
};

// Consulted only for a name that no dot-command begins with. A row whose name is also the
// beginning of a real command would never be reached.
constexpr ShellHabit kShellHabits[] = {
    {".tables", "one graph is active at a time: .stats counts what it holds, .dump shows it"},
    {".schema", "one graph is active at a time: .stats counts what it holds, .dump shows it"},
    {".databases", "one graph is active at a time: getActivNumber names it"},
    {".mode", "answers have one form; --raw shows the texts as the module returns them"},
    {".headers", "answers have one form; --raw shows the texts as the module returns them"},
};

// "on" or "off" for .bail, .echo and .timer.
std::optional<bool> readSwitch(const std::string& word) {
  // The match is exact, so ON, 1 and yes count as neither and end in the usage message.
  if (word == "on") return true;
  if (word == "off") return false;
  return std::nullopt;
}

// .bail, .echo and .timer: "on" or "off" into `*flag`.
bool setSwitch(DotContext& shell, const DotCall& call, bool* flag) {
  // words[0] exists because the table asks for one word in these commands. The flag is written
  // only after a valid word, so a mistyped one leaves the earlier setting in force.
  const std::optional<bool> on = readSwitch(call.words[0]);
  if (!on) {
    shell.console.reportError(call.usage());
    return false;
  }
  *flag = *on;
  return true;
}

// This and the next two handlers differ only in the setting whose address they hand over; another
// switch needs a settings field, a handler like this and a table row.
bool dotBail(DotContext& shell, const DotCall& call) {
  return setSwitch(shell, call, &shell.settings.bail);
}

bool dotEcho(DotContext& shell, const DotCall& call) {
  return setSwitch(shell, call, &shell.settings.echo);
}

bool dotTimer(DotContext& shell, const DotCall& call) {
  return setSwitch(shell, call, &shell.settings.timer);
}

// Serves both .exit and .quit. Leaving counts as success.
bool dotQuit(DotContext& shell, const DotCall&) {
  shell.scripts.quit();
  return true;
}

bool dotRead(DotContext& shell, const DotCall& call) {
  return shell.scripts.runFile(call.words[0]);
}

bool dotOutput(DotContext& shell, const DotCall& call) {
  if (call.words.empty()) return shell.console.closeOutput();
  return shell.console.setOutput(".output", call.words[0], false);
}

bool dotOnce(DotContext& shell, const DotCall& call) {
  // The last argument sets .once apart from .output: true limits the redirection to the next
  // command.
  return shell.console.setOutput(".once", call.words[0], true);
}

bool dotSend(DotContext& shell, const DotCall& call) {
  std::string converted;
  std::string command;
  std::string error;
  // The text is converted to the module's bytes before the %HH forms are decoded, so a byte
  // written as %HH keeps its exact value. The opposite order would push it through the text
  // conversion as well. Both steps fill the same error, and the second is not tried when the first
  // fails.
  if (!shell.settings.codec.toModule(call.text, &converted, &error) ||
      !decodeSendText(converted, &command, &error)) {
    shell.console.reportError(".send: " + error);
    return false;
  }
  return shell.sendToModule(command);
}

bool dotStats(DotContext& shell, const DotCall&) {
  GraphSnapshot graph;
  std::string error;
  if (!readActiveGraph(shell.session, &graph, &error)) {
    shell.console.reportError(".stats: " + error);
    return false;
  }
  // Needed twice: for the figure and for the choice between "1 unit" and "0 units" or "2 units".
  const std::size_t units = graph.units().size();
  shell.console.print("graph " + graph.graphNumber + ": " + graph.sizeText() + ", " +
                      std::to_string(units) + (units == 1 ? " unit" : " units"));
  return true;
}

// Prints `line` followed by the words of `text`, going on to lines that
// start with `indent` blanks where the help's width would be passed.
void printWrapped(Console& console, std::string line, std::string_view text, std::size_t indent) {
  // Lines of help stay within this many columns.
  constexpr std::size_t kWidth = 100;
  // `line` must bring its own padding, since the first word is appended without a blank before it.
  std::size_t at = 0;
  bool lineHasWord = false;
  while (at < text.size()) {
    // The last word has no blank after it: find gives npos, min turns that into the end of the
    // text, and `at` then passes the size and ends the loop.
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string_view word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    // The 1 is the blank before the word: after 90 columns a word of 9 still fits (exactly 100)
    // and one of 10 starts a new line. A line that has no word yet is not broken, so a word too
    // long for the width runs over it instead of leaving a line of bare indent.
    if (lineHasWord && line.size() + 1 + word.size() > kWidth) {
      console.print(line);
      line.assign(indent, ' ');
      lineHasWord = false;
    }
    if (lineHasWord) line.push_back(' ');
    line.append(word);
    lineHasWord = true;
  }
  // The loop prints a line only when it breaks one, so the last is still pending here. With an
  // empty text this is the caller's `line`, unchanged.
  console.print(line);
}

// .help without a word: every command, the shell's and the module's.
void listCommands(Console& console) {
  console.print("The shell's own commands:");
  for (const DotCommand& command : dotCommands()) {
    std::string left = "  ";
    left.append(command.name);
    if (!command.arguments.empty()) left.append(" ").append(command.arguments);
    // A long usage gets its summary on a line of its own.
    constexpr std::size_t kColumn = 32;
    // The 2 keeps at least two blanks before the summary. The usage of .import is 26 long with its
    // indent and is padded to 32; that of .dot is 58 long, so it is printed alone and the emptied
    // `left` becomes 32 blanks.
    if (left.size() + 2 > kColumn) {
      console.print(left);
      left.clear();
    }
    left.resize(kColumn, ' ');
    printWrapped(console, left, command.summary, kColumn);
  }
  console.print("The module's commands, sent as typed (.help NAME shows one):");
  for (const CommandWord& entry : commandWords()) console.print("  " + std::string(entry.form));
  console.print("Lines starting with # are comments.");
}

// `wanted` is the name as the user typed it, needed only for the closing note on letter case.
void describeCommandWord(Console& console, const CommandWord& word, const std::string& wanted) {
  console.print(word.form);
  printWrapped(console, "  ", word.summary, 4);
  for (std::string_view field : word.fields) printWrapped(console, "  ", field, 4);
  console.print("Example: " + std::string(word.example));
  // Holds when the word was found by ignoring case: .help net adds that the module takes NET, not
  // net. Being a prefix test, it lets a longer text that begins with the exact word pass without
  // the note.
  if (!wanted.starts_with(word.word)) {
    console.print("The module takes it only as " + std::string(word.word) + ", not as " + wanted +
                  ".");
  }
}

bool dotHelp(DotContext& shell, const DotCall& call) {
  if (call.words.empty()) {
    listCommands(shell.console);
    return true;
  }
  // Exact names first (.help help is the shell's .help, HELP the module's),
  // then any case (.help net).
  const std::string& wanted = call.words[0];
  // Lets .help open and .help .open find the same row. For an empty word, wanted[0] reads the
  // string's terminating null and `dotted` becomes a lone dot.
  const std::string dotted = wanted[0] == '.' ? wanted : "." + wanted;
  // A leading dot rules out the module's words, here and in the search that ignores case.
  const CommandWord* word = wanted[0] == '.' ? nullptr : findCommandWord(wanted);
  const DotCommand* shellCommand = nullptr;
  // The first pass compares exactly, the second ignores case, and a find of either kind ends the
  // loop. HELP is settled before the first pass, help matches .help in it, and Help gets to the
  // second, where the shell's commands come before the module's.
  for (const bool anyCase : {false, true}) {
    if (word != nullptr || shellCommand != nullptr) break;
    for (const DotCommand& command : dotCommands()) {
      if (anyCase ? sameLetters(command.name, dotted) : command.name == dotted) {
        shellCommand = &command;
      }
    }
    if (anyCase && shellCommand == nullptr && wanted[0] != '.') {
      word = findCommandWordAnyCase(wanted);
    }
  }
  if (word != nullptr) {
    describeCommandWord(shell.console, *word, wanted);
    return true;
  }
  if (shellCommand != nullptr) {
    shell.console.print(shellCommand->usage());
    printWrapped(shell.console, "  ", shellCommand->summary, 4);
    return true;
  }
  shell.console.reportError(".help: no command '" + wanted + "' (.help lists them)");
  return false;
}

// The order of the rows is the order in which .help lists them and error messages name them.
// minWords and maxWords are what allow a handler to use words[0]; with wholeText set they are not
// checked, and the handler reads call.text instead. A new row can make a shortened name ambiguous:
// .r means .read only while no other name starts that way.
constexpr DotCommand kCommands[] = {
    {.name = ".bail",
     .arguments = "on|off",
     .summary = "stop a script at its first failure, or go on (the default)",
     .wholeText = false,
     .minWords = 1,
     .maxWords = 1,
     .run = dotBail},
    {.name = ".dot",
     .arguments = kDrawingArguments,
     .summary = "write the active graph, or the part asked for, as Graphviz DOT (--way: with "
                "GETWAY's way)",
     .wholeText = false,
     .minWords = 1,
     .maxWords = 7,
     .run = dotDot},
    {.name = ".dump",
     .arguments = "[FILE]",
     .summary = "write the active graph as a script that rebuilds it",
     .wholeText = false,
     .minWords = 0,
     .maxWords = 1,
     .run = dotDump},
    {.name = ".echo",
     .arguments = "on|off",
     .summary = "print each command before its answer (as --echo does), or not",
     .wholeText = false,
     .minWords = 1,
     .maxWords = 1,
     .run = dotEcho},
    {.name = ".exit",
     .arguments = "",
     .summary = "leave the shell (the same as .quit)",
     .wholeText = false,
     .minWords = 0,
     .maxWords = 0,
     .run = dotQuit},
    {.name = ".help",
     .arguments = "[COMMAND]",
     .summary = "list the commands, or show how to use one (.help NET)",
     .wholeText = false,
     .minWords = 0,
     .maxWords = 1,
     .run = dotHelp},
    {.name = ".import",
     .arguments = "[--markers] FILE",
     .summary = "add a link for each CSV row (first unit, second unit, label, arrow), or a "
                "marker (unit, value, label)",
     .wholeText = false,
     .minWords = 1,
     .maxWords = 2,
     .run = dotImport},
    {.name = ".once",
     .arguments = "FILE",
     .summary = "send the answers of the next command to FILE",
     .wholeText = false,
     .minWords = 1,
     .maxWords = 1,
     .run = dotOnce},
    {.name = ".open",
     .arguments = "FILE",
     .summary = "a new graph from a file that .save wrote",
     .wholeText = false,
     .minWords = 1,
     .maxWords = 1,
     .run = dotOpen},
    {.name = ".output",
     .arguments = "[FILE]",
     .summary = "send the answers to FILE; without it (or stdout): to the terminal",
     .wholeText = false,
     .minWords = 0,
     .maxWords = 1,
     .run = dotOutput},
    {.name = ".quit",
     .arguments = "",
     .summary = "leave the shell",
     .wholeText = false,
     .minWords = 0,
     .maxWords = 0,
     .run = dotQuit},
    {.name = ".read",
     .arguments = "FILE",
     .summary = "run the commands in FILE",
     .wholeText = false,
     .minWords = 1,
     .maxWords = 1,
     .run = dotRead},
    {.name = ".save",
     .arguments = "FILE",
     .summary = "write the active graph to FILE (.open reads it back)",
     .wholeText = false,
     .minWords = 1,
     .maxWords = 1,
     .run = dotSave},
    {.name = ".send",
     .arguments = "[TEXT]",
     .summary = "send TEXT as it stands; %HH is the byte with hex value HH",
     .wholeText = true,
     .minWords = 0,
     .maxWords = 0,
     .run = dotSend},
    {.name = ".stats",
     .arguments = "",
     .summary = "the active graph's number, links, markers and units",
     .wholeText = false,
     .minWords = 0,
     .maxWords = 0,
     .run = dotStats},
    {.name = ".svg",
     .arguments = kDrawingArguments,
     .summary = "render what .dot writes as SVG with Graphviz",
     .wholeText = false,
     .minWords = 1,
     .maxWords = 7,
     .run = dotSvg},
    {.name = ".timer",
     .arguments = "on|off",
     .summary = "show how long each command takes",
     .wholeText = false,
     .minWords = 1,
     .maxWords = 1,
     .run = dotTimer},
};

// What to try instead of the unknown dot-command `name`, which the names
// in `starting` begin with; empty or ending in a blank.
std::string unknownCommandAdvice(std::string_view name,
                                 const std::vector<std::string_view>& starting) {
  // A single match has already been chosen by findDotCommand, so names arriving here mean an
  // ambiguous shortening. They are the whole answer, and the guesses below are skipped.
  if (!starting.empty()) {
    std::string names;
    for (std::size_t i = 0; i < starting.size(); ++i) {
      // For .s this builds ".save, .send, .stats or .svg": the last name follows "or", those
      // between follow a comma.
      if (i != 0) names += i + 1 == starting.size() ? " or " : ", ";
      names += starting[i];
    }
    return names + "? ";
  }
  for (const ShellHabit& habit : kShellHabits) {
    if (habit.name == name) return std::string(habit.advice) + "; ";
  }
  // A slip of a key or two.
  constexpr std::size_t kNearEnough = 2;
  std::string_view nearest;
  // One more than the largest distance accepted, so a candidate at 2 can replace it and one at 3
  // cannot. The strict comparison below keeps the earlier name in the table on a tie.
  std::size_t best = kNearEnough + 1;
  for (const std::string_view candidate : dotCommandNames()) {
    const std::size_t distance = editDistance(name, candidate);
    if (distance < best) {
      best = distance;
      nearest = candidate;
    }
  }
  return nearest.empty() ? std::string() : "did you mean " + std::string(nearest) + "? ";
}

// The command that `name` names, whole or shortened as far as it stays
// unambiguous; null (reported) when there is none.
const DotCommand* findDotCommand(Console& console, std::string_view name) {
  const DotCommand* chosen = nullptr;
  std::vector<const DotCommand*> starting;  // those whose names `name` begins
  for (const DotCommand& command : dotCommands()) {
    if (command.name == name) chosen = &command;
    // A lone dot begins every name, so it is kept from collecting the whole table.
    if (name.size() > 1 && command.name.starts_with(name)) starting.push_back(&command);
  }
  // An exact name wins even over longer names that it begins. Otherwise a single candidate
  // decides: .q gives .quit, while .e stays open between .echo and .exit.
  if (chosen == nullptr && starting.size() == 1) chosen = starting[0];
  if (chosen == nullptr) {
    std::vector<std::string_view> names;
    for (const DotCommand* command : starting) names.push_back(command->name);
    console.reportError("unknown command '" + std::string(name) + "' (" +
                        unknownCommandAdvice(name, names) + ".help lists the commands)");
  }
  return chosen;
}

// False (reported, with the usage) when a word of a command that takes a
// FILE looks like an option that the command does not have.
bool optionsKnown(Console& console, const DotCall& call) {
  // The usage text doubles as the list of options, so an option that is missing from it is refused
  // here before the handler runs.
  const std::string_view arguments = call.command.arguments;
  // The drawings read their options, and the values after them, themselves.
  if (arguments.find("FILE") == std::string_view::npos || arguments == kDrawingArguments) {
    return true;
  }
  for (const std::string& word : call.words) {
    if (!word.starts_with("--")) continue;
    // The character after the match tells a whole option from a fragment. In "[--markers] FILE",
    // --markers ends before "]" and passes; --mark is found too, but ends before "e" and is
    // refused. When nothing is found, `after` wraps round, which does no harm because the npos
    // test comes first.
    const std::size_t at = arguments.find(word);
    const std::size_t after = at + word.size();
    if (at != std::string_view::npos &&
        (after == arguments.size() || arguments[after] == ' ' || arguments[after] == ']')) {
      continue;
    }
    console.reportError(std::string(call.command.name) + ": unknown option '" + word +
                        "' (a file of that name: ./" + word + "); " + call.usage());
    return false;
  }
  return true;
}

}  // namespace

// The handlers above reach the table through this function, as it can only be defined after them.
// The rows last as long as the program, so pointers to them stay valid.
std::span<const DotCommand> dotCommands() { return kCommands; }

const std::vector<std::string_view>& dotCommandNames() {
  // Built on the first call and kept, so the returned reference stays valid.
  static const std::vector<std::string_view> kNames = [] {
    std::vector<std::string_view> names;
    for (const DotCommand& command : dotCommands()) names.push_back(command.name);
    return names;
  }();
  return kNames;
}

bool runDotCommand(DotContext& shell, std::string_view line) {
  // Only one blank after the name is dropped, so .send keeps any further ones as part of its text.
  // Without a blank the whole line is the name.
  const std::size_t blank = line.find_first_of(" \t");
  const std::string_view name = line.substr(0, blank);
  const std::string_view rest =
      blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
  const DotCommand* command = findDotCommand(shell.console, name);
  if (command == nullptr) return false;
  DotCall call{*command, {}, rest};
  if (!command->wholeText) {
    std::string error;
    if (!splitWords(rest, &call.words, &error)) {
      shell.console.reportError(std::string(command->name) + ": " + error + "; " + call.usage());
      return false;
    }
    // Comes before the count, so that ".open --new g" is told about the unknown option and not
    // merely shown the usage.
    if (!optionsKnown(shell.console, call)) return false;
    if (call.words.size() < command->minWords || call.words.size() > command->maxWords) {
      shell.console.reportError(call.usage());
      return false;
    }
  }
  return command->run(shell, call);
}

}  // namespace korvo::shell
