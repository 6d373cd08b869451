/*
 * Checks how links and markers are written as text, and that this text, sent back as a command,
 * rebuilds the same element. Quoting is tested alone first, then whole rendered graphs and the
 * arrow flags. Last comes a round trip through a session, whose graph is compared with the source
 * graph.
 */
#include <gtest/gtest.h>

#include <string>

#include "graph/graph.h"
#include "test_support.h"

namespace korvo {
namespace {

TEST(QuoteTextTest, EscapesOnlyBackslashAndQuote) {
  struct Case {
    std::string text;
    std::string quoted;
  };
  const Case cases[] = {
      {"", "\"\""},
      {"road", "\"road\""},
      {"\\", "\"\\\\\""},
      {"\"", "\"\\\"\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"(a,b) \t\x01\xff", "\"(a,b) \t\x01\xff\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(testing::quoteText(c.text), c.quoted);
  }
}

TEST(TextFormTest, LinksAndMarkers) {
  Graph graph;
  graph.addLink(1, true, "road", true, 2);
  graph.addLink(3, false, "", false, 4);
  graph.addLink(-2, false, "a\"b", true, 0);
  graph.addLink(5, true, "x", false, -6);
  graph.addMarker(5, false, "colour", false, "red");
  graph.addMarker(7, true, "x\\y", false, "(a,b)");
  graph.addMarker(8, false, "", true, "");
  // Links come first, then markers, each in order of adding. A true first arrow is written <, a
  // true second one >, and a false one of either kind -.
  EXPECT_EQ(testing::renderGraph(graph),
            "NET(1,<,\"road\",>,2)\n"
            "NET(3,-,\"\",-,4)\n"
            "NET(-2,-,\"a\\\"b\",>,0)\n"
            "NET(5,<,\"x\",-,-6)\n"
            "MARKER(5,-,\"colour\",-,\"red\")\n"
            "MARKER(7,<,\"x\\\\y\",-,\"(a,b)\")\n"
            "MARKER(8,-,\"\",>,\"\")\n");
}

// The first arrow is bit 0 and the second bit 1, so both together give 1 + 2 = 3.
TEST(TextFormTest, EndFlagsFromTheTwoArrows) {
  const struct {
    bool first, second;
    std::uint8_t flags;
  } cases[] = {{false, false, 0}, {true, false, 1}, {false, true, 2}, {true, true, 3}};
  for (const auto& c : cases) {
    Graph graph;
    graph.addLink(1, c.first, "l", c.second, 2);
    EXPECT_EQ(graph.links().back().endFlags(), c.flags);
  }
}

TEST(TextFormTest, EveryTextSurvivesTheRoundTripAsACommand) {
  // Labels and values of every byte 1..255 come back unchanged.
  std::string all;
  // The bytes include the quote, backslash, comma and brackets, which the command syntax itself
  // uses.
  for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
  testing::Session session;
  session.send("new");
  Graph source;
  source.addLink(-4, true, all, false, 2147483647);
  source.addMarker(0, false, all, true, all);
  session.send(testing::textForm(source.links()[0]));
  session.send(testing::textForm(source.markers()[0]));
  EXPECT_EQ(session.graphText(), testing::renderGraph(source));
  // Comparing the stored texts directly catches a change that both renderings would show alike.
  EXPECT_EQ(session.registry.activeGraph()->links()[0].label(), all);
  EXPECT_EQ(session.registry.activeGraph()->markers()[0].value(), all);
}

}  // namespace
}  // namespace korvo
