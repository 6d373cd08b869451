// ReferenceChannel: a plain model of the whole command channel — dispatch,
// help, graph numbers, NET and MARKER, GETNET, GETMARKER and GETWAY — kept as
// the oracle that the module is checked against by the fuzzer, the fuzz
// regression replays and the out-of-memory test.
//
// It is written for clarity, not speed, and shares no code with the module
// but for GETWAY: commands are taken apart byte by byte with std::string
// indices, elements are plain structs in vectors, and the GETNET and
// GETMARKER searches compare field by field. GETWAY is answered by the one
// literal wave of the tests (way_reference.h), which runs on a graph of the
// module's own and its element search, and so on what the model's GETNET
// and GETMARKER check. Where the command language leaves a choice open, the
// model makes the module's choice: numbers outside the 32-bit range are
// clamped to it, an unterminated quoted text makes the command malformed, a
// unit counter past 2147483647 hands out no number (the empty answer), and
// "new" does nothing once 2147483647 graph numbers have been used.
//
// GETWAY on a graph that names a negative unit is outside the model: the
// wave's link search reads a negative unit as "any unit", so the model moves
// every unit up first, which fails where the units span more than 32 bits
// hold, and the literal wave cannot judge the module's own graph.
// wayIsModelled() tells a caller when to take the module's answer instead
// (setReply).
//
// Example:
//   ReferenceChannel model;
//   model.send("new");
//   model.send("NET(1,-,road,>,2)");
//   model.send("GETNET(1,,,,)");
//   model.recv();  // "1"
//   model.recv();  // "-,\"road\",>,2"
#ifndef KORVO_TESTS_CHANNEL_REFERENCE_H_
#define KORVO_TESTS_CHANNEL_REFERENCE_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvo::testing {

class ReferenceChannel {
 public:
  // SendString: carries out one command text (without its zero byte).
  void send(const std::string& command);

  // RecvString: the last pending text moves into the reply, which is
  // returned.
  std::string recv();

  // "new" when the graph cannot be made: the number is used up and active,
  // with no graph behind it.
  void newWithoutGraph();

  const std::string& reply() const { return reply_; }
  void setReply(const std::string& text) { reply_ = text; }
  const std::vector<std::string>& pending() const { return pending_; }
  std::int32_t activeGraphNumber() const { return activeNumber_; }

  // The active graph's elements, as renderGraph writes them (every link's
  // text form, then every marker's, one per line), or none without a graph.
  std::optional<std::string> activeGraphText() const;
  bool hasActiveGraph() const { return activeGraph() != nullptr; }

  // False when `command` is a well-formed GETWAY whose search the model
  // cannot judge: the active graph names a negative unit.
  bool wayIsModelled(const std::string& command) const;

  // The two values of a well-formed GETWAY command, or none when it is
  // malformed.
  static std::optional<std::pair<std::string, std::string>> wayValues(const std::string& command);

 private:
  struct Link {
    std::int32_t first;
    bool firstArrow;
    std::string label;
    bool secondArrow;
    std::int32_t second;
  };
  struct Mark {
    std::int32_t unit;
    bool firstArrow;
    std::string label;
    bool secondArrow;
    std::string value;
  };
  struct Graph {
    std::int64_t nextUnit = 1;
    std::vector<Link> links;
    std::vector<Mark> marks;
  };

  Graph* activeGraph();
  const Graph* activeGraph() const;

  void netCommand(const std::string& command);
  void markerCommand(const std::string& command);
  void getNetQuery(const std::string& command);
  void getMarkerQuery(const std::string& command);
  void getWayQuery(const std::string& command);
  std::string findWay(const Graph& graph, const std::string& start, const std::string& goal,
                      bool* answered) const;

  std::int64_t nextNumber_ = 1;
  std::int32_t activeNumber_ = 0;
  std::string reply_;
  std::map<std::int32_t, Graph> graphs_;  // no entry: the graph had no memory
  std::vector<std::string> pending_;
};

}  // namespace korvo::testing

#endif  // KORVO_TESTS_CHANNEL_REFERENCE_H_
