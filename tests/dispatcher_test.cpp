// The dispatcher and the registry operations: which text runs what, and what
// a command leaves in the reply.
#include "interface/dispatcher.h"

#include <gtest/gtest.h>

#include <string>

#include "interface/help.h"
#include "test_support.h"

namespace korvo {
namespace {

// The help texts, byte for byte; asking for help makes no graph.
TEST(HelpTest, AnswersWithTheStoredBytes) {
  // "new - Создать новый Korvo." in Windows-1251.
  const std::string newHelp = "new - \xD1\xEE\xE7\xE4\xE0\xF2\xFC \xED\xEE\xE2\xFB\xE9 Korvo.";
  struct Case {
    std::string command;
    std::string reply;
  };
  const Case cases[] = {
      {"", "FUNCTIONS:new"},
      {"HELP", "FUNCTIONS:new"},
      {"HELP:new", newHelp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    testing::Session session;
    session.send(c.command);
    EXPECT_EQ(session.recv(), c.reply);
    EXPECT_EQ(session.recv(), c.reply);
    EXPECT_EQ(session.registry.activeGraphNumber(), 0);
  }
}

// Texts that no command takes: neither the reply nor the graphs change.
TEST(DispatcherTest, UnrecognisedTextsChangeNothing) {
  const char* texts[] = {"help",
                         "HELP ",
                         " HELP",
                         "HELP:",
                         "HELP:NET",
                         "HELP:new ",
                         "HELP:New",
                         " new",
                         "new ",
                         "New",
                         "new\n",
                         "getactivnumber",
                         "getActivNumber ",
                         "getNewUnitNumber\r",
                         "NE",
                         "MARKE",
                         "GETMARKE",
                         "GETWA",
                         "GET",
                         "net(1,-,a,-,2)",
                         "\xff"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    testing::Session session;
    session.sendAll({"new", "NET(1,-,a,-,2)", "HELP"});
    session.send(text);
    EXPECT_EQ(session.recv(), kHelpSummary);
    EXPECT_EQ(session.registry.activeGraphNumber(), 1);
    EXPECT_EQ(session.graphText(), "NET(1,-,\"a\",-,2)\n");
  }
}

// A call's handler gets the text after its word and the one byte after it,
// whatever that byte is; a text that ends with its word does nothing.
TEST(DispatcherTest, CallsCutTheWordAndOneByte) {
  struct Case {
    const char* text;
    const char* graph;  // the active graph's elements afterwards
  };
  const Case cases[] = {
      {"NET", ""},
      {"NET(", ""},
      {"NETx5,-,a,-,6", "NET(5,-,\"a\",-,6)\n"},
      {"MARKER", ""},
      {"MARKER 5,-,a,-,v)", "MARKER(5,-,\"a\",-,\"v\")\n"},
      {"GETNET", ""},
      {"GETMARKER", ""},
      {"GETWAY", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    testing::Session session;
    session.sendAll({"new", "HELP"});
    session.send(c.text);
    EXPECT_EQ(session.recv(), kHelpSummary);
    EXPECT_EQ(session.graphText(), c.graph);
  }
}

TEST(DispatcherTest, NullCommandIsIgnored) {
  testing::Session session;
  session.send("HELP");
  sendCommand(session.registry, nullptr);
  EXPECT_EQ(session.recv(), kHelpSummary);
  EXPECT_EQ(session.registry.activeGraphNumber(), 0);
}

TEST(DispatcherTest, EmbeddedZeroEndsTheCommand) {
  // A C host cannot pass bytes after a zero; the text ends there.
  testing::Session session;
  sendCommand(session.registry, "new\0NET(1,-,a,-,2)");
  EXPECT_EQ(session.registry.activeGraphNumber(), 1);
  EXPECT_EQ(session.graphText(), "");
}

TEST(DispatcherTest, HostBufferMayBeTheReply) {
  // The command is copied first, so a host may send back what it received.
  testing::Session session;
  session.sendAll({"new", "NET(1,-,a,-,2)", "GETNET(,,,,)"});
  session.recv();
  const char* line = session.registry.recvString();  // "1,-,\"a\",-,2"
  sendCommand(session.registry, line);
  session.send("getActivNumber");
  EXPECT_EQ(session.recv(), "1");
  session.send("HELP");
  sendCommand(session.registry, session.registry.recvString());  // "FUNCTIONS:new"
  EXPECT_EQ(session.recv(), kHelpSummary);
}

TEST(DispatcherTest, LongCommandsAreTakenWhole) {
  testing::Session session;
  session.send("new");
  std::string label(1 << 20, 'q');
  session.send("NET(1,-," + label + ",-,2)");
  ASSERT_EQ(session.registry.activeGraph()->links().size(), 1u);
  EXPECT_EQ(session.registry.activeGraph()->links()[0].label(), label);
  // The next short command still works with the buffer given back.
  session.send("NET(3,-,b,-,4)");
  EXPECT_EQ(session.registry.activeGraph()->links().size(), 2u);
}

}  // namespace
}  // namespace korvo
