/*
 * Cuts script text into lines and turns command texts into script lines and back. What
 * scriptLineFor() escapes after ".send ", decodeSendText() restores, so the two must agree on "%"
 * followed by two hex digits. nextLine() keeps no state: the caller's offset carries the position
 * from one call to the next.
 */
#include "shell/script_format.h"

namespace korvo::shell {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string_view withoutByteOrderMark(std::string_view text) {
  return text.starts_with(kUtf8ByteOrderMark) ? text.substr(kUtf8ByteOrderMark.size()) : text;
}

bool nextLine(std::string_view text, std::size_t* at, std::string_view* line) {
  if (*at >= text.size()) return false;
  std::size_t end = text.find('\n', *at);
  // "a\nb" gives "a" and then "b", whose end is the end of the text; "a\n" gives "a" alone, with
  // no empty line after it.
  std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
  if (end == std::string_view::npos) end = text.size();
  *line = text.substr(*at, end - *at);
  if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
  *at = next;
  return true;
}

std::string scriptLineFor(std::string_view command) {
  const bool plain = !command.empty() && command[0] != '.' && command[0] != '#' &&
                     command.find_first_of("\r\n") == std::string_view::npos;
  if (plain) return std::string(command);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string line = ".send ";
  for (char c : command) {
    // "%" is escaped as well, or decoding would take it for an escape: "#5%" becomes ".send
    // #5%25".
    if (c == '%' || c == '\r' || c == '\n') {
      const auto byte = static_cast<unsigned char>(c);
      line.push_back('%');
      line.push_back(kHex[byte >> 4]);
      line.push_back(kHex[byte & 0xF]);
    } else {
      line.push_back(c);
    }
  }
  return line;
}

bool decodeSendText(std::string_view text, std::string* command, std::string* error) {
  // Built apart from `*command`, which stays as it was on failure.
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded.push_back(text[i]);
      continue;
    }
    // Digits cut off by the end of the text count as -1, so a final "%4" fails just as "%G1" does.
    const int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
    const int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
    if (high < 0 || low < 0) {
      *error = "'%' at byte " + std::to_string(i + 1) + " is not followed by two hex digits";
      return false;
    }
    if (high == 0 && low == 0) {
      *error = "%00: a command cannot hold a zero byte";
      return false;
    }
    // "%41" gives 4 * 16 + 1 = 65, the letter "A".
    decoded.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  *command = std::move(decoded);
  return true;
}

}  // namespace korvo::shell
