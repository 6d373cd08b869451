/*
 * Reads the module's element lines into records, and supplies the quoting and direction rules that
 * go with them. A cursor goes through the line from left to right, and each successful read moves
 * it past what it took. The parsers chain these reads with &&, so the first mismatch ends the
 * parse with no record.
 */
#include "shell/element_lines.h"

#include <charconv>

namespace korvo::shell {
namespace {

// A cursor over one result line; every read checks the bytes left.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}

  // from_chars takes a leading minus but no plus sign or spaces; a number outside 32 bits fails
  // and leaves the cursor where it was.
  bool integer(std::int32_t* value) {
    const char* begin = text_.data() + at_;
    const char* end = text_.data() + text_.size();
    auto [next, error] = std::from_chars(begin, end, *value);
    if (error != std::errc() || next == begin) return false;
    at_ += static_cast<std::size_t>(next - begin);
    return true;
  }

  // One end character: `arrow` or "-".
  bool end(char arrow, bool* isArrow) {
    if (at_ >= text_.size() || (text_[at_] != arrow && text_[at_] != '-')) return false;
    *isArrow = text_[at_++] == arrow;
    return true;
  }

  // Undoes quoteText: a backslash makes the next character literal, so "a\"b" reads as a"b.
  // Without a closing quote it fails, with *value already partly filled.
  bool quoted(std::string* value) {
    if (at_ >= text_.size() || text_[at_] != '"') return false;
    value->clear();
    for (++at_; at_ < text_.size(); ++at_) {
      char c = text_[at_];
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c == '\\') {
        if (++at_ >= text_.size()) return false;
        c = text_[at_];
      }
      value->push_back(c);
    }
    return false;
  }

  bool comma() {
    if (at_ >= text_.size() || text_[at_] != ',') return false;
    ++at_;
    return true;
  }

  bool atEnd() const { return at_ == text_.size(); }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

// The closing atEnd makes leftover bytes a failure: 1,-,"road",>,2 parses, but the same line with
// another comma behind it does not.
std::optional<LinkRecord> parseLinkLine(std::string_view line) {
  LinkRecord link;
  LineReader reader(line);
  if (reader.integer(&link.firstUnit) && reader.comma() && reader.end('<', &link.firstArrow) &&
      reader.comma() && reader.quoted(&link.label) && reader.comma() &&
      reader.end('>', &link.secondArrow) && reader.comma() && reader.integer(&link.secondUnit) &&
      reader.atEnd()) {
    return link;
  }
  return std::nullopt;
}

std::optional<MarkerRecord> parseMarkerLine(std::string_view line) {
  MarkerRecord marker;
  LineReader reader(line);
  if (reader.integer(&marker.unit) && reader.comma() && reader.end('<', &marker.firstArrow) &&
      reader.comma() && reader.quoted(&marker.label) && reader.comma() &&
      reader.end('>', &marker.secondArrow) && reader.comma() && reader.quoted(&marker.value) &&
      reader.atEnd()) {
    return marker;
  }
  return std::nullopt;
}

std::string quoteText(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.push_back('"');
  for (char c : text) {
    if (c == '\\' || c == '"') quoted.push_back('\\');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  return quoted;
}

bool leadsFrom(const LinkRecord& link, std::int32_t from, std::int32_t to) {
  if (link.firstArrow == link.secondArrow) return false;
  // Exactly one arrow is left here, so secondArrow alone gives the direction: 1,-,"road",>,2 leads
  // from 1 to 2, and 1,<,"road",-,2 from 2 to 1.
  if (link.secondArrow) return link.firstUnit == from && link.secondUnit == to;
  return link.secondUnit == from && link.firstUnit == to;
}

}  // namespace korvo::shell
