#include "channel_reference.h"

#include <algorithm>

#include "graph/graph.h"
#include "way_reference.h"

namespace korvo::testing {
namespace {

// The reply of a query without an active graph. A std::string, since
// assigning the literal draws a false -Wrestrict from g++ 12 at -O3.
const std::string kNoGraphReply = "0";

constexpr std::int64_t kLargest = 2147483647;
constexpr std::int64_t kSmallest = -2147483647 - 1;

const std::string kSummary = "FUNCTIONS:new";
// "new - Создать новый Korvo." in Windows-1251.
const std::string kNewHelp = "new - \xD1\xEE\xE7\xE4\xE0\xF2\xFC \xED\xEE\xE2\xFB\xE9 Korvo.";

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isArrow(char c) { return c == '<' || c == '>'; }

// The first byte of `rest` marks an arrow.
bool arrowFirst(const std::string& rest) { return !rest.empty() && isArrow(rest[0]); }

std::string decimal(std::int64_t number) { return std::to_string(number); }

// A number read like "%d" at the start of `text`, clamped to 32 bits; none
// when no digit can be read.
std::optional<std::int32_t> readNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i >= text.size() || !isDigit(text[i])) return std::nullopt;
  std::int64_t value = 0;
  while (i < text.size() && isDigit(text[i])) {
    value = value * 10 + (text[i] - '0');
    if (value > kLargest + 1) value = kLargest + 1;  // far enough out of range
    ++i;
  }
  if (negative) value = -value;
  if (value > kLargest) value = kLargest;
  if (value < kSmallest) value = kSmallest;
  return static_cast<std::int32_t>(value);
}

// The quoted text whose opening quote is text[0]: the bytes up to the
// closing quote, a backslash taking the next byte literally, and the index
// just after the closing quote. None when the text ends first.
std::optional<std::pair<std::string, std::size_t>> readQuoted(const std::string& text) {
  std::string bytes;
  std::size_t i = 1;
  for (;;) {
    if (i >= text.size()) return std::nullopt;
    if (text[i] == '"') return std::make_pair(bytes, i + 1);
    if (text[i] == '\\') {
      if (i + 1 >= text.size()) return std::nullopt;
      bytes += text[i + 1];
      i += 2;
    } else {
      bytes += text[i];
      i += 1;
    }
  }
}

// Moves `rest` past its first `separator`; false when there is none.
bool skipPast(std::string& rest, char separator) {
  std::size_t at = rest.find(separator);
  if (at == std::string::npos) return false;
  rest = rest.substr(at + 1);
  return true;
}

// A text field followed by more fields. Quoted: the byte after the closing
// quote is skipped whatever it is. Plain: up to the first `terminator`.
bool middleText(std::string& rest, char terminator, std::string* text) {
  if (!rest.empty() && rest[0] == '"') {
    auto quoted = readQuoted(rest);
    if (!quoted) return false;
    *text = quoted->first;
    std::size_t next = quoted->second + 1;
    rest = next < rest.size() ? rest.substr(next) : std::string();
    return true;
  }
  std::size_t at = rest.find(terminator);
  if (at == std::string::npos) return false;
  *text = rest.substr(0, at);
  rest = rest.substr(at + 1);
  return true;
}

// The last text field: nothing after it is looked at.
bool lastText(const std::string& rest, char terminator, std::string* text) {
  if (!rest.empty() && rest[0] == '"') {
    auto quoted = readQuoted(rest);
    if (!quoted) return false;
    *text = quoted->first;
    return true;
  }
  std::size_t at = rest.find(terminator);
  if (at == std::string::npos) return false;
  *text = rest.substr(0, at);
  return true;
}

std::string quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// A query's pattern fields; 2 is an open end slot, -1 an open unit.
struct Pattern {
  std::int32_t unit = -1;
  int firstEnd = 2;
  std::optional<std::string> label;
  int secondEnd = 2;
};

// The first four fields of GETNET and GETMARKER and the "," after them.
bool readPattern(std::string& rest, Pattern* pattern) {
  std::size_t comma = rest.find(',');
  if (comma == std::string::npos) return false;
  if (comma != 0) pattern->unit = readNumber(rest).value_or(-1);
  rest = rest.substr(comma + 1);

  comma = rest.find(',');
  if (comma == std::string::npos) return false;
  if (comma != 0) pattern->firstEnd = arrowFirst(rest) ? 1 : 0;
  rest = rest.substr(comma + 1);

  if (!rest.empty() && rest[0] == ',') {
    rest = rest.substr(1);
  } else {
    std::string label;
    if (!middleText(rest, ',', &label)) return false;
    pattern->label = label;
  }

  comma = rest.find(',');
  if (comma == std::string::npos) return false;
  if (comma != 0) pattern->secondEnd = arrowFirst(rest) ? 1 : 0;
  rest = rest.substr(comma + 1);
  return true;
}

bool endFits(int slot, bool arrow) { return slot == 2 || (slot == 1) == arrow; }

// Joins the values of a result line with ",".
void addValue(std::string& line, bool* any, const std::string& value) {
  if (*any) line += ",";
  line += value;
  *any = true;
}

}  // namespace

void ReferenceChannel::send(const std::string& command) {
  if (command.empty() || command == "HELP") {
    reply_ = kSummary;
    return;
  }
  if (startsWith(command, "HELP:")) {
    if (command.substr(5) == "new") reply_ = kNewHelp;
    return;
  }
  if (command == "new") {
    if (nextNumber_ > kLargest) return;
    activeNumber_ = static_cast<std::int32_t>(nextNumber_);
    nextNumber_ += 1;
    graphs_[activeNumber_] = Graph();
  } else if (command == "getActivNumber") {
    reply_ = decimal(activeNumber_);
  } else if (startsWith(command, "NET")) {
    netCommand(command);
  } else if (startsWith(command, "MARKER")) {
    markerCommand(command);
  } else if (command == "getNewUnitNumber") {
    reply_ = "";
    Graph* graph = activeGraph();
    if (graph != nullptr && graph->nextUnit <= kLargest) {
      reply_ = decimal(graph->nextUnit);
      graph->nextUnit += 1;
    }
  } else if (startsWith(command, "GETNET")) {
    getNetQuery(command);
  } else if (startsWith(command, "GETMARKER")) {
    getMarkerQuery(command);
  } else if (startsWith(command, "GETWAY")) {
    getWayQuery(command);
  }
}

std::string ReferenceChannel::recv() {
  if (!pending_.empty()) {
    reply_ = pending_.back();
    pending_.pop_back();
  }
  return reply_;
}

void ReferenceChannel::newWithoutGraph() {
  if (nextNumber_ > kLargest) return;
  activeNumber_ = static_cast<std::int32_t>(nextNumber_);
  nextNumber_ += 1;
}

ReferenceChannel::Graph* ReferenceChannel::activeGraph() {
  auto entry = graphs_.find(activeNumber_);
  return entry == graphs_.end() ? nullptr : &entry->second;
}

const ReferenceChannel::Graph* ReferenceChannel::activeGraph() const {
  auto entry = graphs_.find(activeNumber_);
  return entry == graphs_.end() ? nullptr : &entry->second;
}

std::optional<std::string> ReferenceChannel::activeGraphText() const {
  const Graph* graph = activeGraph();
  if (graph == nullptr) return std::nullopt;
  std::string text;
  for (const Link& link : graph->links) {
    text += "NET(" + decimal(link.first) + "," + (link.firstArrow ? "<" : "-") + "," +
            quote(link.label) + "," + (link.secondArrow ? ">" : "-") + "," + decimal(link.second) +
            ")\n";
  }
  for (const Mark& mark : graph->marks) {
    text += "MARKER(" + decimal(mark.unit) + "," + (mark.firstArrow ? "<" : "-") + "," +
            quote(mark.label) + "," + (mark.secondArrow ? ">" : "-") + "," + quote(mark.value) +
            ")\n";
  }
  return text;
}

// NET(first unit, first end, label, second end, second unit)
void ReferenceChannel::netCommand(const std::string& command) {
  if (command.size() < 4) return;
  std::string rest = command.substr(4);
  Link link{0, false, "", false, 0};
  link.first = readNumber(rest).value_or(0);
  if (!skipPast(rest, ',')) return;
  link.firstArrow = arrowFirst(rest);
  if (!skipPast(rest, ',')) return;
  if (!middleText(rest, ',', &link.label)) return;
  link.secondArrow = arrowFirst(rest);
  if (!skipPast(rest, ',')) return;
  link.second = readNumber(rest).value_or(0);

  Graph* graph = activeGraph();
  if (graph == nullptr) return;
  graph->links.push_back(link);
  if (link.first >= graph->nextUnit) graph->nextUnit = std::int64_t{link.first} + 1;
  if (link.second >= graph->nextUnit) graph->nextUnit = std::int64_t{link.second} + 1;
}

// MARKER(unit, first end, label, second end, value)
void ReferenceChannel::markerCommand(const std::string& command) {
  if (command.size() < 7) return;
  std::string rest = command.substr(7);
  Mark mark{0, false, "", false, ""};
  mark.unit = readNumber(rest).value_or(0);
  if (!skipPast(rest, ',')) return;
  mark.firstArrow = arrowFirst(rest);
  if (!skipPast(rest, ',')) return;
  if (!middleText(rest, ',', &mark.label)) return;
  mark.secondArrow = arrowFirst(rest);
  if (!skipPast(rest, ',')) return;
  if (!lastText(rest, ')', &mark.value)) return;

  Graph* graph = activeGraph();
  if (graph == nullptr) return;
  graph->marks.push_back(mark);
  if (mark.unit >= graph->nextUnit) graph->nextUnit = std::int64_t{mark.unit} + 1;
}

// GETNET(first unit, first end, label, second end, second unit)
void ReferenceChannel::getNetQuery(const std::string& command) {
  if (command.size() < 7) return;
  std::string rest = command.substr(7);
  Pattern pattern;
  if (!readPattern(rest, &pattern)) return;
  std::int32_t secondUnit = -1;
  std::size_t close = rest.find(')');
  if (close == std::string::npos) return;
  if (close != 0) secondUnit = readNumber(rest).value_or(-1);

  const Graph* graph = activeGraph();
  if (graph == nullptr) {
    reply_ = kNoGraphReply;
    return;
  }
  pending_.clear();
  const std::int32_t a = pattern.unit;
  const std::int32_t e = secondUnit;
  for (const Link& link : graph->links) {
    bool reversed = false;
    if (a >= 0 && e >= 0) {
      if (link.first == e && link.second == a) {
        reversed = true;
      } else if (!(link.first == a && link.second == e)) {
        continue;
      }
    } else if (a >= 0) {
      if (link.second == a) {
        reversed = true;
      } else if (link.first != a) {
        continue;
      }
    } else if (e >= 0) {
      if (link.first == e) {
        reversed = true;
      } else if (link.second != e) {
        continue;
      }
    }
    const std::int32_t nearUnit = reversed ? link.second : link.first;
    const std::int32_t farUnit = reversed ? link.first : link.second;
    const bool nearArrow = reversed ? link.secondArrow : link.firstArrow;
    const bool farArrow = reversed ? link.firstArrow : link.secondArrow;
    if (!endFits(pattern.firstEnd, nearArrow) || !endFits(pattern.secondEnd, farArrow)) continue;
    if (pattern.label && *pattern.label != link.label) continue;

    std::string line;
    bool any = false;
    if (a < 0) addValue(line, &any, decimal(nearUnit));
    if (pattern.firstEnd == 2) addValue(line, &any, nearArrow ? "<" : "-");
    if (!pattern.label) addValue(line, &any, quote(link.label));
    if (pattern.secondEnd == 2) addValue(line, &any, farArrow ? ">" : "-");
    if (e < 0) addValue(line, &any, decimal(farUnit));
    pending_.push_back(line);
  }
  pending_.push_back(decimal(static_cast<std::int64_t>(pending_.size())));
}

// GETMARKER(unit, first end, label, second end, value)
void ReferenceChannel::getMarkerQuery(const std::string& command) {
  if (command.size() < 10) return;
  std::string rest = command.substr(10);
  Pattern pattern;
  if (!readPattern(rest, &pattern)) return;
  std::optional<std::string> value;
  if (!rest.empty() && rest[0] != ')') {
    std::string given;
    if (!lastText(rest, ')', &given)) return;
    value = given;
  }

  const Graph* graph = activeGraph();
  if (graph == nullptr) {
    reply_ = kNoGraphReply;
    return;
  }
  pending_.clear();
  for (const Mark& mark : graph->marks) {
    if (pattern.unit >= 0 && mark.unit != pattern.unit) continue;
    if (!endFits(pattern.firstEnd, mark.firstArrow)) continue;
    if (!endFits(pattern.secondEnd, mark.secondArrow)) continue;
    if (pattern.label && *pattern.label != mark.label) continue;
    if (value && *value != mark.value) continue;

    std::string line;
    bool any = false;
    if (pattern.unit < 0) addValue(line, &any, decimal(mark.unit));
    if (pattern.firstEnd == 2) addValue(line, &any, mark.firstArrow ? "<" : "-");
    if (!pattern.label) addValue(line, &any, quote(mark.label));
    if (pattern.secondEnd == 2) addValue(line, &any, mark.secondArrow ? ">" : "-");
    if (!value) addValue(line, &any, quote(mark.value));
    pending_.push_back(line);
  }
  pending_.push_back(decimal(static_cast<std::int64_t>(pending_.size())));
}

std::optional<std::pair<std::string, std::string>> ReferenceChannel::wayValues(
    const std::string& command) {
  if (!startsWith(command, "GETWAY") || command.size() < 7) return std::nullopt;
  std::string rest = command.substr(7);
  std::string start;
  std::string goal;
  if (!middleText(rest, ',', &start)) return std::nullopt;
  if (!lastText(rest, ')', &goal)) return std::nullopt;
  return std::make_pair(start, goal);
}

bool ReferenceChannel::wayIsModelled(const std::string& command) const {
  const Graph* graph = activeGraph();
  if (!wayValues(command) || graph == nullptr) return true;
  for (const Link& link : graph->links) {
    if (link.first < 0 || link.second < 0) return false;
  }
  for (const Mark& mark : graph->marks) {
    if (mark.unit < 0) return false;
  }
  return true;
}

// GETWAY(start value, goal value)
void ReferenceChannel::getWayQuery(const std::string& command) {
  auto values = wayValues(command);
  if (!values) return;
  const Graph* graph = activeGraph();
  if (graph == nullptr) {
    reply_ = kNoGraphReply;
    return;
  }
  bool answered = false;
  std::string answer = findWay(*graph, values->first, values->second, &answered);
  if (answered) reply_ = answer;
}

// The literal wave (way_reference.h) on the model's elements, added in their
// order to a graph of the module's own; the wave looks only at units, arrows
// and marker values, so the labels are left out. It takes units to be 0 or
// greater, so every unit is first moved up by the same amount, which keeps
// their order and so the answer; when the units span more than 32 bits hold,
// there is no answer.
std::string ReferenceChannel::findWay(const Graph& graph, const std::string& start,
                                      const std::string& goal, bool* answered) const {
  std::int64_t lowest = 0;
  for (const Link& link : graph.links)
    lowest = std::min({lowest, std::int64_t{link.first}, std::int64_t{link.second}});
  for (const Mark& mark : graph.marks) lowest = std::min(lowest, std::int64_t{mark.unit});
  const std::int64_t shift = -lowest;
  auto moved = [shift](std::int32_t unit) { return std::int64_t{unit} + shift; };

  korvo::Graph literal;
  for (const Link& link : graph.links) {
    if (moved(link.first) > kLargest || moved(link.second) > kLargest) return "";
    literal.addLink(static_cast<std::int32_t>(moved(link.first)), link.firstArrow, "",
                    link.secondArrow, static_cast<std::int32_t>(moved(link.second)));
  }
  for (const Mark& mark : graph.marks) {
    if (moved(mark.unit) > kLargest) return "";
    literal.addMarker(static_cast<std::int32_t>(moved(mark.unit)), mark.firstArrow, "",
                      mark.secondArrow, mark.value);
  }

  const WaySearchResult result = literalFindWay(literal, start, goal);
  if (result.outcome == WayOutcome::kNoStart || result.outcome == WayOutcome::kNoGoal) return "";
  *answered = true;
  if (result.outcome == WayOutcome::kNoWay) return "NOWAY";
  std::string text;
  for (std::size_t i = 0; i < result.chain.size(); ++i) {
    if (i != 0) text += ",";
    text += decimal(result.chain[i] - shift);
  }
  return text;
}

}  // namespace korvo::testing
