// Links and markers as the shell learns them from the module: the result
// lines of GETNET(,,,,) and GETMARKER(,,,,), which hold every field of an
// element in its command form without the command word and brackets, e.g.
//   1,-,"road",>,2            NET(1,-,"road",>,2)
//   5,<,"colour",-,"red"      MARKER(5,<,"colour",-,"red")
#ifndef KORVO_TOOLS_SHELL_ELEMENT_LINES_H_
#define KORVO_TOOLS_SHELL_ELEMENT_LINES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvo::shell {

struct LinkRecord {
  std::int32_t firstUnit = 0;
  bool firstArrow = false;
  std::string label;
  bool secondArrow = false;
  std::int32_t secondUnit = 0;
};

struct MarkerRecord {
  std::int32_t unit = 0;
  bool firstArrow = false;
  std::string label;
  bool secondArrow = false;
  std::string value;
};

// Reads a full GETNET result line; none when it is not in that form.
std::optional<LinkRecord> parseLinkLine(std::string_view line);

// Reads a full GETMARKER result line; none when it is not in that form.
std::optional<MarkerRecord> parseMarkerLine(std::string_view line);

// The text in double quotes with every backslash and double quote escaped by
// a backslash: the form in which commands take any text.
std::string quoteText(std::string_view text);

// True when the link leads from `from` to the other end: an arrow at the
// other end and none at the end at `from` (links with both or no arrows lead
// nowhere).
bool leadsFrom(const LinkRecord& link, std::int32_t from, std::int32_t to);

}  // namespace korvo::shell

#endif  // KORVO_TOOLS_SHELL_ELEMENT_LINES_H_
