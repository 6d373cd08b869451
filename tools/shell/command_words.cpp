/*
 * Keeps the module's command words in one constant table and finds entries in it in two ways.
 * recognise() reads a whole command by exact bytes, taking the first entry that fits, and
 * answerKindOf() builds on it. findNamed(), behind the two findCommandWord functions, takes a word
 * as a person types it, tidies it and compares it whole. The pointers handed out point into the
 * table, which is not changed once built, so callers must not free them.
 */
#include "shell/command_words.h"

#include <algorithm>
#include <cctype>

namespace korvo::shell {

namespace {

// At namespace scope, not in commandWords(): a table, not a function, and no
// static object elsewhere reads it while starting up.
const std::vector<CommandWord> kWords = {
    {.word = "HELP",
     .prefix = false,
     .answer = AnswerKind::kReply,
     .completion = "HELP",
     .form = "HELP",
     .summary = "lists the commands that have built-in help (the empty command does the same)",
     .fields = {},
     .example = "HELP"},
    {.word = "HELP:",
     .prefix = true,
     .answer = AnswerKind::kReply,
     .completion = "HELP:new",
     .form = "HELP:name",
     .summary = "the module's built-in help on one command (only new has an entry; Windows-1251 "
                "text)",
     .fields = {"name: new; any other name leaves the reply as it was"},
     .example = "HELP:new"},
    {.word = "new",
     .prefix = false,
     .answer = AnswerKind::kNone,
     .completion = "new",
     .form = "new",
     .summary = "creates an empty graph and makes it the active graph; answers nothing",
     .fields = {},
     .example = "new"},
    {.word = "getActivNumber",
     .prefix = false,
     .answer = AnswerKind::kReply,
     .completion = "getActivNumber",
     .form = "getActivNumber",
     .summary = "answers the number of the active graph, 0 before the first new",
     .fields = {},
     .example = "getActivNumber"},
    {.word = "NET",
     .prefix = true,
     .answer = AnswerKind::kNone,
     .completion = "NET(",
     .form = "NET(first unit, first end, label, second end, second unit)",
     .summary = "adds a link between two units to the active graph; answers nothing",
     .fields = {"first unit: a decimal number (no number: 0)",
                "first end: < or > is an arrow at this end; -, | or anything else none",
                "label: plain text up to the next ',', or quoted \"...\" with \\ escapes",
                "second end: as the first end",
                "second unit: a decimal number; the rest of the text is ignored"},
     .example = "NET(1,-,road,>,2)"},
    {.word = "MARKER",
     .prefix = true,
     .answer = AnswerKind::kNone,
     .completion = "MARKER(",
     .form = "MARKER(unit, first end, label, second end, value)",
     .summary = "adds a marker to one unit of the active graph; answers nothing",
     .fields = {"unit: a decimal number (no number: 0)",
                "first end, second end: as in NET (kept and matched, followed by nothing)",
                "label: plain text up to the next ',', or quoted",
                "value: plain text up to the first ')', or quoted (no ')' needed)"},
     .example = "MARKER(5,<,colour,>,red)"},
    {.word = "getNewUnitNumber",
     .prefix = false,
     .answer = AnswerKind::kReply,
     .completion = "getNewUnitNumber",
     .form = "getNewUnitNumber",
     .summary =
         "answers a unit number that the active graph does not use yet (empty without a graph)",
     .fields = {},
     .example = "getNewUnitNumber"},
    {.word = "GETNET",
     .prefix = true,
     .answer = AnswerKind::kLines,
     .completion = "GETNET(",
     .form = "GETNET(first unit, first end, label, second end, second unit)",
     .summary = "finds links: empty fields are learnt, filled ones must match; a count, then one "
                "line per link",
     .fields = {"first unit, second unit: a number of 0 or more; empty, no number or negative: "
                "any",
                "first end, second end: empty: any; < or >: an arrow; anything else: none",
                "label: empty: any; plain up to the next ',', or quoted",
                "the ')' at the end is required"},
     .example = "GETNET(2,,,,)"},
    {.word = "GETMARKER",
     .prefix = true,
     .answer = AnswerKind::kLines,
     .completion = "GETMARKER(",
     .form = "GETMARKER(unit, first end, label, second end, value)",
     .summary = "finds markers like GETNET finds links; a count, then one line per marker",
     .fields = {"unit: a number of 0 or more; empty, no number or negative: any",
                "first end, second end, label: as in GETNET",
                "value: empty: any; plain up to the first ')', or quoted"},
     .example = "GETMARKER(,,,,red)"},
    {.word = "GETWAY",
     .prefix = true,
     .answer = AnswerKind::kReply,
     .completion = "GETWAY(",
     .form = "GETWAY(start value, goal value)",
     .summary = "a shortest chain of units along the links' arrows, from a unit with a marker of "
                "the start value to one with the goal value: u,u,..., NOWAY, or 0 without a graph",
     .fields = {"start value: plain text up to the first ',', or quoted",
                "goal value: plain text up to the first ')' (may hold ','), or quoted"},
     .example = "GETWAY(A,B)"},
};

}  // namespace

const std::vector<CommandWord>& commandWords() { return kWords; }

// Scans the table from the top, minding case, and returns the first fit. A prefix entry looks at
// the first bytes alone, so "NETWORK" is taken as NET, while "new " with a trailing blank differs
// from "new" and gets null.
const CommandWord* recognise(std::string_view command) {
  // Relies on HELP being the first entry of the table; another entry put before it would be
  // returned for the empty text.
  if (command.empty()) return &commandWords().front();  // answered like HELP
  for (const CommandWord& entry : commandWords()) {
    if (entry.prefix ? command.starts_with(entry.word) : command == entry.word) return &entry;
  }
  return nullptr;
}

bool sameLetters(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal is given no end for b and would read past it
  // if b were shorter.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // std::tolower is undefined for negative values other than EOF, and a byte above 127 is
           // negative where char is signed, hence the casts.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

namespace {

// Brings the name to the spelling of the table, then wants the whole word to be equal, prefix
// entry or not: "NETWORK" finds nothing here. An empty name gives null too, unlike in recognise().
const CommandWord* findNamed(std::string_view name, bool anyCase) {
  // Drops one bracket at the very end, so "GETWAY(" becomes "GETWAY"; "GETWAY(A,B)" does not end
  // in one and is not found.
  if (name.ends_with("(")) name.remove_suffix(1);
  // Whatever follows the colon is cut off, as one entry stands for all such names: "HELP:new"
  // becomes "HELP:". substr(0, 5) is valid for shorter names as well, and a plain "HELP" is left
  // to match its own entry.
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

const CommandWord* findCommandWordAnyCase(std::string_view name) { return findNamed(name, true); }

AnswerKind answerKindOf(std::string_view command) {
  const CommandWord* entry = recognise(command);
  // No table entry carries kUnrecognised, so that answer comes from the null case alone; the empty
  // text counts as HELP and gives kReply.
  return entry == nullptr ? AnswerKind::kUnrecognised : entry->answer;
}

}  // namespace korvo::shell
