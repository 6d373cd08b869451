// The pieces that take bracketed command arguments apart, shared by NET,
// MARKER, GETNET, GETMARKER and GETWAY.
//
// Parsing is byte-based and strict: "," and ")" end fields, the double quote
// and the backslash make quoted texts, "<" and ">" mark arrows, and nothing
// else has a meaning. Every piece works on a std::string_view and never
// reads past its end; a piece that finds the command malformed says so by
// its result, never by an exception.
//
// Example (the label of NET(1,-,"a\"b",>,2), whose handler is given the
// text after "NET("):
//   ArgumentReader args(arguments);
//   args.skipPast(',');  args.skipPast(',');       // unit and first end
//   std::string storage;  std::string_view label;
//   args.textField(',', &label, &storage);          // label == a"b
#ifndef KORVO_SYNTAX_ARGUMENT_SYNTAX_H_
#define KORVO_SYNTAX_ARGUMENT_SYNTAX_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvo {

struct QuotedText {
  std::string text;  // the bytes between the quotes, escapes removed
  std::size_t end;   // the position just after the closing quote
};

// Reads the quoted text whose opening double quote stands at `quote` in
// `text`. A backslash takes the byte after it literally. Returns none when
// `text` ends before the closing quote (also right after a backslash).
std::optional<QuotedText> readQuotedText(std::string_view text, std::size_t quote);

// Reads a number at the start of `rest` as "%d" does (white space, a sign,
// digits), clamping it to the 32-bit range. Returns none when no digit is
// there.
std::optional<std::int32_t> readIntegerField(std::string_view rest);

// The part of a command not yet taken apart, read left to right.
class ArgumentReader {
 public:
  // Reads `arguments`, which must outlive the reader.
  explicit ArgumentReader(std::string_view arguments) : rest_(arguments) {}

  std::string_view rest() const { return rest_; }
  bool startsWith(char c) const { return !rest_.empty() && rest_.front() == c; }

  // The end field's character: an arrow when the first byte is "<" or ">",
  // the only bytes that mark an arrow at either end.
  bool arrowAtStart() const {
    return !rest_.empty() && (rest_.front() == '<' || rest_.front() == '>');
  }

  // The integer field at the start; the rest does not move.
  std::optional<std::int32_t> integerAtStart() const { return readIntegerField(rest_); }

  // Separator search: moves past the first `separator`. False (and no move)
  // when there is none.
  [[nodiscard]] bool skipPast(char separator);

  // A text field ended by `terminator`. Quoted form (rest starts with a
  // double quote): the unescaped text, and the one byte after the closing
  // quote is skipped whatever it is. Plain form: the bytes before the first
  // `terminator`, which is consumed. False when the plain form has no
  // terminator or the quoted form no closing quote. `*field` may point into
  // `*storage`, which must outlive its use.
  [[nodiscard]] bool textField(char terminator, std::string_view* field, std::string* storage);

 private:
  std::string_view rest_;
};

}  // namespace korvo

#endif  // KORVO_SYNTAX_ARGUMENT_SYNTAX_H_
