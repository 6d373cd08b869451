/*
 * Takes command arguments apart from left to right over one view that shrinks as fields are
 * consumed. The separator search and the text fields move its front; the number reader only looks,
 * so the caller skips the separator after a number. A quoted field stays a view into the command
 * when no backslash precedes its closing quote, and is otherwise copied without its escapes.
 */
#include "syntax/argument_syntax.h"

#include <limits>

namespace korvo {
namespace {

bool isFormatSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::optional<QuotedText> readQuotedText(std::string_view text, std::size_t quote) {
  QuotedText result;
  std::size_t i = quote + 1;
  std::size_t runStart = i;  // bytes are copied in runs between escapes
  while (i < text.size()) {
    char c = text[i];
    if (c == '"') {
      result.text.append(text.substr(runStart, i - runStart));
      result.end = i + 1;
      return result;
    }
    if (c == '\\') {
      if (i + 1 >= text.size()) return std::nullopt;
      result.text.append(text.substr(runStart, i - runStart));
      runStart = i + 1;  // the escaped byte starts the next run
      // Stepping over the escaped byte keeps an escaped quote from ending the text.
      i += 2;
      continue;
    }
    ++i;
  }
  return std::nullopt;
}

std::optional<std::int32_t> readIntegerField(std::string_view rest) {
  std::size_t i = 0;
  while (i < rest.size() && isFormatSpace(rest[i])) ++i;
  bool negative = false;
  if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) {
    negative = rest[i] == '-';
    ++i;
  }
  if (i >= rest.size() || rest[i] < '0' || rest[i] > '9') return std::nullopt;
  // Accumulate the magnitude, stopping its growth once it is out of range.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) {
    // The stored value stays below 2^31 * 10 + 10, well inside 64 bits; further digits are
    // consumed without effect.
    if (magnitude <= kLimit) magnitude = magnitude * 10 + (rest[i] - '0');
  }
  // The limit is 2^31, so -2147483648 is kept while 2147483648 becomes 2147483647.
  if (negative) return static_cast<std::int32_t>(-(magnitude < kLimit ? magnitude : kLimit));
  return static_cast<std::int32_t>(magnitude < kLimit ? magnitude : kLimit - 1);
}

bool ArgumentReader::skipPast(char separator) {
  std::size_t at = rest_.find(separator);
  if (at == std::string_view::npos) return false;
  rest_.remove_prefix(at + 1);
  return true;
}

bool ArgumentReader::textField(char terminator, std::string_view* field, std::string* storage) {
  if (startsWith('"')) {
    // Fast path: no escape before the closing quote, so the field is a view.
    std::size_t stop = rest_.find_first_of("\"\\", 1);
    std::size_t end;
    if (stop != std::string_view::npos && rest_[stop] == '"') {
      *field = rest_.substr(1, stop - 1);
      end = stop + 1;
    } else {
      // Also reached when no closing quote follows; the call then fails with the rest unmoved.
      auto quoted = readQuotedText(rest_, 0);
      if (!quoted) return false;
      *storage = std::move(quoted->text);
      *field = *storage;
      end = quoted->end;
    }
    // With the closing quote as the last byte there is nothing to skip: the rest becomes empty and
    // the field still counts.
    rest_.remove_prefix(end < rest_.size() ? end + 1 : rest_.size());
    return true;
  }
  std::size_t at = rest_.find(terminator);
  if (at == std::string_view::npos) return false;
  *field = rest_.substr(0, at);
  rest_.remove_prefix(at + 1);
  return true;
}

}  // namespace korvo
