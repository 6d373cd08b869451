#include "shell/command_words.h"

#include <algorithm>
#include <cctype>

namespace korvo::shell {

const std::vector<CommandWord>& commandWords() {
  static const std::vector<CommandWord> kWords = {
      {"HELP", false, AnswerKind::kReply, "HELP", "HELP",
       "lists the commands that have built-in help (the empty command does the same)",
       {},
       "HELP"},
      {"HELP:", true, AnswerKind::kReply, "HELP:new", "HELP:name",
       "the module's built-in help on one command (only new has an entry; Windows-1251 text)",
       {"name: new; any other name leaves the reply as it was"},
       "HELP:new"},
      {"new", false, AnswerKind::kNone, "new", "new",
       "creates an empty graph and makes it the active graph; answers nothing",
       {},
       "new"},
      {"getActivNumber", false, AnswerKind::kReply, "getActivNumber", "getActivNumber",
       "answers the number of the active graph, 0 before the first new",
       {},
       "getActivNumber"},
      {"NET", true, AnswerKind::kNone, "NET(",
       "NET(first unit, first end, label, second end, second unit)",
       "adds a link between two units to the active graph; answers nothing",
       {"first unit: a decimal number (no number: 0)",
        "first end: < or > is an arrow at this end; -, | or anything else none",
        "label: plain text up to the next ',', or quoted \"...\" with \\ escapes",
        "second end: as the first end",
        "second unit: a decimal number; the rest of the text is ignored"},
       "NET(1,-,road,>,2)"},
      {"MARKER", true, AnswerKind::kNone, "MARKER(",
       "MARKER(unit, first end, label, second end, value)",
       "adds a marker to one unit of the active graph; answers nothing",
       {"unit: a decimal number (no number: 0)",
        "first end, second end: as in NET (kept and matched, followed by nothing)",
        "label: plain text up to the next ',', or quoted",
        "value: plain text up to the first ')', or quoted (no ')' needed)"},
       "MARKER(5,<,colour,>,red)"},
      {"getNewUnitNumber", false, AnswerKind::kReply, "getNewUnitNumber", "getNewUnitNumber",
       "answers a unit number that the active graph does not use yet (empty without a graph)",
       {},
       "getNewUnitNumber"},
      {"GETNET", true, AnswerKind::kLines, "GETNET(",
       "GETNET(first unit, first end, label, second end, second unit)",
       "finds links: empty fields are learnt, filled ones must match; a count, then one line "
       "per link",
       {"first unit, second unit: a number of 0 or more; empty, no number or negative: any",
        "first end, second end: empty: any; < or >: an arrow; anything else: none",
        "label: empty: any; plain up to the next ',', or quoted",
        "the ')' at the end is required"},
       "GETNET(2,,,,)"},
      {"GETMARKER", true, AnswerKind::kLines, "GETMARKER(",
       "GETMARKER(unit, first end, label, second end, value)",
       "finds markers like GETNET finds links; a count, then one line per marker",
       {"unit: a number of 0 or more; empty, no number or negative: any",
        "first end, second end, label: as in GETNET",
        "value: empty: any; plain up to the first ')', or quoted"},
       "GETMARKER(,,,,red)"},
      {"GETWAY", true, AnswerKind::kReply, "GETWAY(", "GETWAY(start value, goal value)",
       "a shortest chain of units along the links' arrows, from a unit with a marker of the "
       "start value to one with the goal value: u,u,..., NOWAY, or 0 without a graph",
       {"start value: plain text up to the first ',', or quoted",
        "goal value: plain text up to the first ')' (may hold ','), or quoted"},
       "GETWAY(A,B)"},
  };
  return kWords;
}

const CommandWord* recognise(std::string_view command) {
  if (command.empty()) return &commandWords().front();  // answered like HELP
  for (const CommandWord& entry : commandWords()) {
    if (entry.prefix ? command.starts_with(entry.word) : command == entry.word) return &entry;
  }
  return nullptr;
}

bool sameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

namespace {

const CommandWord* findNamed(std::string_view name, bool anyCase) {
  if (name.ends_with("(")) name.remove_suffix(1);
  if (anyCase ? sameLetters(name.substr(0, 5), "HELP:") : name.starts_with("HELP:")) {
    name = "HELP:";
  }
  for (const CommandWord& entry : commandWords()) {
    if (anyCase ? sameLetters(entry.word, name) : entry.word == name) return &entry;
  }
  return nullptr;
}

}  // namespace

const CommandWord* findCommandWord(std::string_view name) { return findNamed(name, false); }

const CommandWord* findCommandWordAnyCase(std::string_view name) {
  return findNamed(name, true);
}

AnswerKind answerKindOf(std::string_view command) {
  const CommandWord* entry = recognise(command);
  return entry == nullptr ? AnswerKind::kUnrecognised : entry->answer;
}

}  // namespace korvo::shell
