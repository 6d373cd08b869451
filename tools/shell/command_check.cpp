#include "shell/command_check.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "shell/command_words.h"
#include "shell/text_codec.h"

namespace korvo::shell {
namespace {

// A number as "%d" reads it: white space, a sign, digits.
struct NumberReading {
  bool found = false;
  bool outOfRange = false;
  std::int32_t value = 0;
};

NumberReading readNumber(std::string_view text) {
  NumberReading reading;
  std::size_t i = text.find_first_not_of(" \t\n\v\f\r");
  if (i == std::string_view::npos) return reading;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  if (i == text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return reading;
  reading.found = true;
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  std::int64_t magnitude = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    magnitude = std::min<std::int64_t>(magnitude * 10 + (text[i] - '0'), kMax + 2);
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  reading.outOfRange = value > kMax || value < -kMax - 1;
  reading.value = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, -kMax - 1, kMax));
  return reading;
}

std::string shown(std::string_view text) {
  std::string out;
  for (char c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7f) {
      appendHexEscape(out, b);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Takes one command's fields apart from left to right, collecting what a
// person should hear about. The first malformed step ends the reading.
class FieldReader {
 public:
  explicit FieldReader(std::string_view rest) : rest_(rest) {}

  bool malformed() const { return malformed_; }
  const std::string& failure() const { return failure_; }
  const std::vector<std::string>& surprises() const { return surprises_; }

  // A unit of NET or MARKER: no number reads as 0. The field shown is the
  // text up to `end` (or all of the rest).
  void unit(std::string_view name, char end) {
    const std::string_view field = rest_.substr(0, std::min(rest_.find(end), rest_.size()));
    const NumberReading reading = readNumber(rest_);
    if (!reading.found) {
      surprises_.push_back(field.empty() ? "the " + std::string(name) + " is empty and is read as 0"
                                         : "the " + std::string(name) + " '" + shown(field) +
                                               "' is not a number and is read as 0");
    } else if (reading.outOfRange) {
      surprises_.push_back(outOfRange(name, field, reading));
    }
  }

  // A unit of a query: empty means any unit; text without a number too.
  void patternUnit(std::string_view name, std::string_view field) {
    if (field.empty()) return;
    const NumberReading reading = readNumber(field);
    if (!reading.found) {
      surprises_.push_back("the " + std::string(name) + " '" + shown(field) +
                           "' is not a number, so it matches any unit");
    } else if (reading.outOfRange) {
      surprises_.push_back(outOfRange(name, field, reading));
    } else if (reading.value < 0) {
      // No unit is negative in a query's eyes: the field is left open.
      surprises_.push_back("the " + std::string(name) + " '" + shown(field) +
                           "' is negative, so it matches any unit");
    }
  }

  // Moves past the next `separator`, which must come after `what`.
  bool skipPast(char separator, std::string_view what) {
    const std::size_t at = rest_.find(separator);
    if (at == std::string_view::npos) {
      return fail(std::string("no '") + separator + "' after the " + std::string(what));
    }
    rest_.remove_prefix(at + 1);
    return true;
  }

  // A text field ended by `terminator`: quoted or plain. When `value` is
  // given it receives the field's text, unescaped.
  bool text(std::string_view name, char terminator, std::string* value = nullptr) {
    if (value != nullptr) value->clear();
    if (!rest_.empty() && rest_.front() == '"') {
      std::size_t i = 1;
      while (i < rest_.size() && rest_[i] != '"') {
        if (rest_[i] == '\\') ++i;  // the byte after a backslash is taken as it is
        if (i < rest_.size() && value != nullptr) value->push_back(rest_[i]);
        ++i;
      }
      if (i >= rest_.size()) return fail("the quoted " + std::string(name) + " is not closed");
      // One byte after the closing quote is skipped, whatever it is.
      rest_.remove_prefix(std::min(i + 2, rest_.size()));
      return true;
    }
    const std::size_t at = rest_.find(terminator);
    if (at == std::string_view::npos) {
      return fail("the " + std::string(name) + " has no '" + std::string(1, terminator) +
                  "' after it");
    }
    if (value != nullptr) value->assign(rest_.substr(0, at));
    rest_.remove_prefix(at + 1);
    return true;
  }

  // The text up to the next `separator` (or all of the rest), not moving.
  std::string_view upTo(char separator) const {
    return rest_.substr(0, std::min(rest_.find(separator), rest_.size()));
  }
  std::string_view rest() const { return rest_; }
  bool startsWith(char c) const { return !rest_.empty() && rest_.front() == c; }
  void skip(std::size_t bytes) { rest_.remove_prefix(std::min(bytes, rest_.size())); }

 private:
  bool fail(std::string what) {
    malformed_ = true;
    failure_ = std::move(what);
    return false;
  }

  std::string outOfRange(std::string_view name, std::string_view field,
                         const NumberReading& reading) {
    return "the " + std::string(name) + " '" + shown(field) + "' is out of range and is read as " +
           std::to_string(reading.value);
  }

  std::string_view rest_;
  bool malformed_ = false;
  std::string failure_;
  std::vector<std::string> surprises_;
};

// NET and MARKER: unit, end, label, end, and the second unit or the value.
void readElement(FieldReader& in, bool isNet) {
  in.unit(isNet ? "first unit" : "unit", ',');
  if (!in.skipPast(',', isNet ? "first unit" : "unit")) return;
  if (!in.skipPast(',', "first end field")) return;
  if (!in.text("label", ',')) return;
  if (!in.skipPast(',', "second end field")) return;
  if (isNet) {
    in.unit("second unit", ')');
  } else {
    in.text("value", ')');
  }
}

// GETNET and GETMARKER: the same fields, each empty one open.
void readPattern(FieldReader& in, bool isNet) {
  const std::string_view unitName = isNet ? "first unit" : "unit";
  in.patternUnit(unitName, in.upTo(','));
  if (!in.skipPast(',', unitName)) return;
  if (!in.skipPast(',', "first end field")) return;
  if (in.startsWith(',')) {
    in.skip(1);
  } else if (!in.text("label", ',')) {
    return;
  }
  if (!in.skipPast(',', "second end field")) return;
  if (isNet) {
    const std::size_t close = in.rest().find(')');
    if (close == std::string_view::npos) {
      in.skipPast(')', "second unit");
      return;
    }
    in.patternUnit("second unit", in.rest().substr(0, close));
    return;
  }
  if (in.rest().empty() || in.startsWith(')')) return;
  in.text("value", ')');
}

}  // namespace

std::size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t up = row[j];
      const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(b[j - 1]));
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

namespace {

CommandCheck ignored(std::string message) {
  return {Verdict::kIgnored, "the module ignores this: " + message};
}

// Words that people type meaning the shell, not the module, and what to
// say to them. A dot-command's name without its dot is found apart.
struct Habit {
  std::string_view word;  // lower case
  std::string_view advice;
};

constexpr Habit kHabits[] = {
    {"quit", "did you mean .quit?"},
    {"exit", "did you mean .quit?"},
    {"clear", "new starts an empty graph; Ctrl-L clears the screen where there is line editing"},
    {"cls", "new starts an empty graph; Ctrl-L clears the screen where there is line editing"},
};

// What to suggest for `word`, the letters a command text starts with: a
// module word that differs only in case, else the shell's habit or
// dot-command, else the nearest module word.
std::string suggestionFor(std::string_view word, std::span<const std::string_view> shellCommands) {
  const std::string_view nearest = nearestCommandWord(word);
  if (sameLetters(word, nearest)) return "did you mean " + std::string(nearest) + "?";
  for (const Habit& habit : kHabits) {
    if (sameLetters(word, habit.word)) return std::string(habit.advice);
  }
  for (const std::string_view name : shellCommands) {
    if (name.size() > 1 && sameLetters(word, name.substr(1))) {
      return "did you mean " + std::string(name) + "?";
    }
  }
  return "did you mean " + std::string(nearest) + "?";
}

CommandCheck unrecognised(std::string_view command,
                          std::span<const std::string_view> shellCommands) {
  const std::size_t start = command.find_first_not_of(" \t\r\n");
  const std::string_view body = start == std::string_view::npos ? "" : command.substr(start);
  std::size_t end = 0;
  while (end < body.size() &&
         (std::isalpha(static_cast<unsigned char>(body[end])) || body[end] == ':')) {
    ++end;
  }
  const std::string_view word = body.substr(0, end);
  std::string suggestion;
  if (!word.empty()) suggestion.append(" (").append(suggestionFor(word, shellCommands)).append(")");
  if (start != 0 && start != std::string_view::npos) {
    return ignored(std::string("a command must not begin with a blank").append(suggestion));
  }
  for (const CommandWord& entry : commandWords()) {
    if (!entry.prefix && body.starts_with(entry.word) && body.size() > entry.word.size()) {
      std::string message = "nothing may follow ";
      message.append(entry.word).append(", not even a blank");
      return ignored(std::move(message));
    }
  }
  std::string message = "'";
  message.append(shown(word.empty() ? body.substr(0, 12) : word))
      .append("' is not a command word")
      .append(suggestion);
  return ignored(std::move(message));
}

}  // namespace

bool wayValues(std::string_view command, std::string* start, std::string* goal) {
  if (!command.starts_with("GETWAY") || command.size() < 7) return false;
  FieldReader in(command.substr(7));
  return in.text("start value", ',', start) && in.text("goal value", ')', goal);
}

std::string noMarkerHasValue(std::string_view shownValue) {
  return "no marker has the value '" + std::string(shownValue) + "'";
}

std::string_view nearestCommandWord(std::string_view word) {
  std::string_view best;
  std::size_t bestDistance = std::numeric_limits<std::size_t>::max();
  for (const CommandWord& entry : commandWords()) {
    const std::string_view candidate =
        entry.word == "HELP:" ? std::string_view("HELP:new") : entry.word;
    const std::size_t distance = editDistance(word, candidate);
    if (distance < bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best;
}

CommandCheck checkCommand(std::string_view command, bool activeGraph,
                          std::span<const std::string_view> shellCommands) {
  const CommandWord* word = recognise(command);
  if (word == nullptr) return unrecognised(command, shellCommands);
  if (word->word == "HELP:" && command != "HELP:new") {
    return ignored("only HELP:new has a help entry; the reply stays as it was");
  }
  const bool isNet = word->word == "NET" || word->word == "GETNET";
  const bool isElement = word->word == "NET" || word->word == "MARKER";
  const bool isPattern = word->word == "GETNET" || word->word == "GETMARKER";
  const bool isWay = word->word == "GETWAY";
  if (!isElement && !isPattern && !isWay) return {};

  const std::size_t cut = word->word.size() + 1;  // the word and the byte after it
  const std::string form = " (" + std::string(word->form) + ")";
  if (command.size() < cut) return ignored("no fields follow " + std::string(word->word) + form);
  FieldReader in(command.substr(cut));
  if (isElement) {
    readElement(in, isNet);
  } else if (isPattern) {
    readPattern(in, isNet);
  } else if (in.text("start value", ',')) {
    in.text("goal value", ')');
  }
  if (in.malformed()) return ignored(in.failure() + form);
  if (!activeGraph) {
    if (isElement) return ignored(std::string(kNoActiveGraph));
    return {Verdict::kSurprising, std::string(kNoActiveGraph) + ": the answer is 0"};
  }
  if (in.surprises().empty()) return {};
  std::string message;
  for (const std::string& surprise : in.surprises()) {
    if (!message.empty()) message += "; ";
    message += surprise;
  }
  return {Verdict::kSurprising, message};
}

}  // namespace korvo::shell
