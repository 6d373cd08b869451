// The shell's own reading of a module command, made before the command is
// sent, so that a person learns what the module will do with it: ignore it
// (no such command word, a malformed text, no active graph) or read part of
// it in a way that is easy to miss (a unit that is no number, a number out of
// range). It is written from the command language as docs/commands.md gives
// it, independent of the module's code; a differential test holds the two
// together. The command is sent as typed whatever the verdict.
#ifndef KORVO_TOOLS_SHELL_COMMAND_CHECK_H_
#define KORVO_TOOLS_SHELL_COMMAND_CHECK_H_

#include <span>
#include <string>
#include <string_view>

namespace korvo::shell {

enum class Verdict {
  kTaken,       // read as written
  kSurprising,  // taken, but some field is read otherwise than it looks
  kIgnored,     // the module does nothing with it
};

struct CommandCheck {
  Verdict verdict = Verdict::kTaken;
  std::string message;  // one line; empty for kTaken
};

// The one text for a situation that queries and dot-commands share.
inline constexpr std::string_view kNoActiveGraph = "there is no active graph (send new first)";
std::string noMarkerHasValue(std::string_view shownValue);

// Checks `command` (module bytes) as the module would take it, given whether
// there is an active graph. `shellCommands` (".read"...) are suggested for a
// command that is one of them without its dot.
CommandCheck checkCommand(std::string_view command, bool activeGraph,
                          std::span<const std::string_view> shellCommands = {});

// The start and goal values of a well-formed GETWAY command, escapes
// removed; false when it is not one.
[[nodiscard]] bool wayValues(std::string_view command, std::string* start, std::string* goal);

// Edits (a byte put in, taken out or changed, case aside) from `a` to `b`.
std::size_t editDistance(std::string_view a, std::string_view b);

// The command word nearest to `word` by edit distance, for "did you mean".
std::string_view nearestCommandWord(std::string_view word);

}  // namespace korvo::shell

#endif  // KORVO_TOOLS_SHELL_COMMAND_CHECK_H_
