// The module's command words in one table: how the module's dispatcher
// recognises each (the whole text, or its first bytes), what it answers, and
// the help the shell gives on it. The shell's answer kinds, its completion
// and `.help NAME` all read this table; the wording of forms and fields
// follows docs/commands.md, which a test keeps in step.
#ifndef KORVO_TOOLS_SHELL_COMMAND_WORDS_H_
#define KORVO_TOOLS_SHELL_COMMAND_WORDS_H_

#include <string_view>
#include <vector>

namespace korvo::shell {

enum class AnswerKind {
  kNone,          // new, NET, MARKER: never answer
  kReply,         // HELP, HELP:NAME, getActivNumber, getNewUnitNumber, GETWAY
  kLines,         // GETNET, GETMARKER: a count, then that many lines
  kUnrecognised,  // no command word of the module: no effect
};

struct CommandWord {
  std::string_view word;  // "NET", "getActivNumber", "HELP:"...
  bool prefix;            // recognised by the first bytes, not the whole text
  AnswerKind answer;
  std::string_view completion;           // what Tab offers ("NET(")
  std::string_view form;                 // the form line of docs/commands.md
  std::string_view summary;              // one line
  std::vector<std::string_view> fields;  // "name: how it is read"
  std::string_view example;              // one command
};

// Every command word, in the order the dispatcher tries them ("HELP" and the
// empty text first, then "HELP:", then the rest).
const std::vector<CommandWord>& commandWords();

// The entry that recognises `command`, or null when the module ignores it.
const CommandWord* recognise(std::string_view command);

// The entry for a word as a person names it (.help NET, .help GETWAY(,
// .help HELP:new), or null.
const CommandWord* findCommandWord(std::string_view name);
// The same with the letters' case ignored (.help net).
const CommandWord* findCommandWordAnyCase(std::string_view name);

// Whether `a` and `b` are the same ASCII letters, case aside.
bool sameLetters(std::string_view a, std::string_view b);

// What `command` answers, by the module's rules for command words.
AnswerKind answerKindOf(std::string_view command);

}  // namespace korvo::shell

#endif  // KORVO_TOOLS_SHELL_COMMAND_WORDS_H_
