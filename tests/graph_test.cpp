#include "graph/graph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace korvo {
namespace {

// The first "getNewUnitNumber" after the commands, on a new graph.
TEST(UnitCounterTest, MovesPastEveryNamedUnit) {
  struct Case {
    std::vector<std::string> commands;
    std::string firstNewUnit;
  };
  const Case cases[] = {
      {{}, "1"},
      {{"NET(5,-,a,-,3)"}, "6"},
      {{"NET(2,-,a,-,9)", "MARKER(4,-,m,-,v)"}, "10"},
      {{"MARKER(12,-,m,-,v)"}, "13"},
      {{"NET(0,-,a,-,0)"}, "1"},
      {{"NET(-7,-,a,-,-2)"}, "1"},
      {{"MARKER(-7,-,m,-,v)"}, "1"},
      {{"NET(1,-,a"}, "1"},  // malformed: no counter moves
      {{"NET(2147483646,-,a,-,1)"}, "2147483647"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commands.empty() ? "none" : c.commands.front());
    testing::Session session;
    session.send("new");
    session.sendAll(c.commands);
    session.send("getNewUnitNumber");
    EXPECT_EQ(session.recv(), c.firstNewUnit);
  }
}

TEST(UnitCounterTest, HandedOutNumbersAreTaken) {
  testing::Session session;
  session.send("new");
  for (const char* expected : {"1", "2", "3"}) {
    session.send("getNewUnitNumber");
    EXPECT_EQ(session.recv(), expected);
  }
  session.send("NET(1,-,a,-,2)");
  session.send("getNewUnitNumber");
  EXPECT_EQ(session.recv(), "4");
}

TEST(UnitCounterTest, LargestUnitExhaustsTheCounter) {
  // No 32-bit number above 2147483647 exists, so none is handed out again.
  for (const char* command : {"NET(1,-,a,-,2147483647)", "MARKER(2147483647,-,m,-,v)",
                              "NET(99999999999,-,a,-,1)"}) {
    SCOPED_TRACE(command);
    testing::Session session;
    session.send("new");
    session.send(command);
    session.send("getNewUnitNumber");
    EXPECT_EQ(session.recv(), "");
    session.send("getNewUnitNumber");
    EXPECT_EQ(session.recv(), "");
    EXPECT_EQ(session.registry.activeGraph()->links().size() +
                  session.registry.activeGraph()->markers().size(),
              1u);
  }
}

TEST(UnitCounterTest, LastNumberIsHandedOutOnce) {
  Graph graph;
  graph.addMarker(2147483646, false, "m", false, "v");
  EXPECT_EQ(graph.takeNewUnitNumber(), 2147483647);
  EXPECT_EQ(graph.takeNewUnitNumber(), std::nullopt);
}

TEST(GraphTest, KeepsOrderOfAddingAndDuplicates) {
  testing::Session session;
  session.sendAll({"new", "NET(1,-,a,-,2)", "MARKER(1,-,m,-,v)", "NET(1,-,a,-,2)"});
  EXPECT_EQ(session.graphText(),
            "NET(1,-,\"a\",-,2)\nNET(1,-,\"a\",-,2)\nMARKER(1,-,\"m\",-,\"v\")\n");
}

TEST(GraphTest, ElementsAreCompact) {
  // The memory budget per link rests on these sizes.
  EXPECT_LE(sizeof(NetLink), sizeof(void*) == 8 ? 32u : 24u);
  EXPECT_LE(sizeof(Marker), sizeof(void*) == 8 ? 48u : 28u);
}

TEST(GraphTest, LongTextsGetBlocksOfTheirOwn) {
  Graph graph;
  std::string big(1 << 20, 'x');
  graph.addLink(1, false, "a", false, 2);
  graph.addLink(1, false, big, false, 2);
  graph.addLink(1, false, "b", false, 2);
  EXPECT_EQ(graph.links()[1].label(), big);
  EXPECT_EQ(graph.links()[2].label(), "b");
}

}  // namespace
}  // namespace korvo
