// GETNET and GETMARKER through the command channel: each table row is a
// query and every text RecvString returns after it, in that order; one more
// call must repeat the last text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace korvo {
namespace {

// The first answer is the number of hits, followed by one line for each hit, newest element first.
// The list must not be empty, because expectAnswers reads its last entry.
struct QueryCase {
  std::string command;
  std::vector<std::string> answers;
};

// Reads one text more than the list holds. A surplus line left pending would show up there, since
// the last expected text has to come back again.
void expectAnswers(testing::Session& session, const QueryCase& c) {
  SCOPED_TRACE(c.command);
  session.send(c.command);
  for (const std::string& expected : c.answers) EXPECT_EQ(session.recv(), expected);
  EXPECT_EQ(session.recv(), c.answers.back());
}

// Unit 2 is an end of three of the links, once as the first unit and twice as the second, so
// queries on it need both readings. The last link has arrows at both ends and a comma inside its
// quoted label.
const std::vector<std::string> kLinkGraph = {"new", "NET(1,-,road,>,2)", "NET(3,<,road,-,2)",
                                             "NET(2,-,rail,-,4)", R"(NET(4,<,"a,b",>,1))"};

const std::vector<std::string> kAllLinks = {"4", R"(4,<,"a,b",>,1)", R"(2,-,"rail",-,4)",
                                            R"(3,<,"road",-,2)", R"(1,-,"road",>,2)"};

// A line shows only the slots that the query left open, so a query with all five given finds its
// link with the count "1" and an empty line. A link whose given unit is at the other end is turned
// round: 3,<,"road",-,2 asked from unit 2 reads 2,-,"road",>,3, and GETNET(2,-,,>,) prints
// "road",3 of it. Negative or non-numeric unit slots count as open, but 99999999999 is still a
// condition and matches nothing. A quoted empty label is a condition too.
TEST(GetNetTest, FourLinkGraph) {
  const QueryCase cases[] = {
      {"GETNET(,,,,)", kAllLinks},
      {"GETNET(2,,,,)", {"3", R"(-,"rail",-,4)", R"(-,"road",>,3)", R"(<,"road",-,1)"}},
      {"GETNET(2,-,,>,)", {"1", R"("road",3)"}},
      {R"(GETNET(,,"road",,))", {"2", "3,<,-,2", "1,-,>,2"}},
      {"GETNET(,,road,,)", {"2", "3,<,-,2", "1,-,>,2"}},
      {"GETNET(,,,,2)", {"3", R"(4,-,"rail",-)", R"(3,<,"road",-)", R"(1,-,"road",>)"}},
      {"GETNET(1,,,,2)", {"1", R"(-,"road",>)"}},
      {"GETNET(2,,,,1)", {"1", R"(<,"road",-)"}},
      {R"(GETNET(1,-,"road",>,2))", {"1", ""}},
      {"GETNET(5,,,,)", {"0"}},
      {R"(GETNET(,,"",,))", {"0"}},
      {R"(GETNET(,,"Road",,))", {"0"}},
      {"GETNET(,<,,,)", {"2", R"(4,"a,b",>,1)", R"(3,"road",-,2)"}},
      {R"(GETNET(,,"a,b",,))", {"1", "4,<,>,1"}},
      {"GETNET( 2 ,,,, 4 )", {"1", R"(-,"rail",-)"}},
      {R"(GETNET(2,-,"road">,))", {"1", ">,3"}},
      {"GETNET(x,,,,)", kAllLinks},
      {"GETNET(-1,,,,)", kAllLinks},
      {"GETNET(-7,,,,-2)", kAllLinks},
      {"GETNETx,,,,)", kAllLinks},
      {"GETNET(,,,,)tail", kAllLinks},
      {"GETNET(99999999999,,,,)", {"0"}},
  };
  for (const QueryCase& c : cases) {
    // A new session for each case keeps graphs and pending texts from reaching the next query.
    testing::Session session;
    session.sendAll(kLinkGraph);
    expectAnswers(session, c);
  }
}

// A link read from its second end with no arrow or with two: each arrow
// travels with its end, so the end flags are swapped, not flipped. Every
// end-slot combination on the links 2-4 (no arrow) and 4<>1 (two arrows).
TEST(GetNetTest, ReversedReadingEveryEndSlot) {
  // Flipping the flags instead of swapping them would show here. The link 2-4 without arrows would
  // then answer GETNET(4,<,,>,) as well, and 4<>1 read from unit 1 would lose both arrows and
  // answer GETNET(1,-,,-,), which must give "0".
  const QueryCase cases[] = {
      // From unit 4: 2-4 read reversed, 4<>1 as stored.
      {"GETNET(4,-,,-,)", {"1", R"("rail",2)"}},
      {"GETNET(4,-,,>,)", {"0"}},
      {"GETNET(4,-,,,)", {"1", R"("rail",-,2)"}},
      {"GETNET(4,<,,-,)", {"0"}},
      {"GETNET(4,<,,>,)", {"1", R"("a,b",1)"}},
      {"GETNET(4,<,,,)", {"1", R"("a,b",>,1)"}},
      {"GETNET(4,,,-,)", {"1", R"(-,"rail",2)"}},
      {"GETNET(4,,,>,)", {"1", R"(<,"a,b",1)"}},
      {"GETNET(4,,,,)", {"2", R"(<,"a,b",>,1)", R"(-,"rail",-,2)"}},
      // From unit 1: 4<>1 read reversed, 1->2 as stored.
      {"GETNET(1,-,,-,)", {"0"}},
      {"GETNET(1,-,,>,)", {"1", R"("road",2)"}},
      {"GETNET(1,-,,,)", {"1", R"("road",>,2)"}},
      {"GETNET(1,<,,-,)", {"0"}},
      {"GETNET(1,<,,>,)", {"1", R"("a,b",4)"}},
      {"GETNET(1,<,,,)", {"1", R"("a,b",>,4)"}},
      {"GETNET(1,,,-,)", {"0"}},
      {"GETNET(1,,,>,)", {"2", R"(<,"a,b",4)", R"(-,"road",2)"}},
      {"GETNET(1,,,,)", {"2", R"(<,"a,b",>,4)", R"(-,"road",>,2)"}},
      // Reversed by the second unit slot.
      {"GETNET(,-,,-,2)", {"1", R"(4,"rail")"}},
      {"GETNET(,<,,>,4)", {"1", R"(1,"a,b")"}},
  };
  for (const QueryCase& c : cases) {
    testing::Session session;
    session.sendAll(kLinkGraph);
    expectAnswers(session, c);
  }
}

TEST(GetNetTest, EscapedLabelsAndSelfLinks) {
  testing::Session session;
  session.sendAll(kLinkGraph);
  session.sendAll({R"(NET(6,-,"a\\b",-,7))", R"(NET(7,<,"say \"hi\"",>,6))"});
  expectAnswers(session, {"GETNET(6,,,,)", {"2", R"(<,"say \"hi\"",>,7)", R"(-,"a\\b",-,7)"}});

  // A link from a unit to itself is answered once, not once per end. With the unit given it is
  // read reversed, so 5,<,"y",-,5 matches GETNET(5,-,,>,) and 5,-,"x",>,5 does not. With no unit
  // given it is read as stored, and the same two flags find "x" instead.
  testing::Session self;
  self.sendAll({"new", "NET(5,-,x,>,5)", "NET(5,<,y,-,5)"});
  expectAnswers(self, {"GETNET(5,,,,)", {"2", R"(-,"y",>,5)", R"(<,"x",-,5)"}});
  expectAnswers(self, {"GETNET(5,-,,>,)", {"1", R"("y",5)"}});
  expectAnswers(self, {"GETNET(,-,,>,)", {"1", R"(5,"x",5)"}});
  expectAnswers(self, {"GETNET(5,,,,5)", {"2", R"(-,"y",>)", R"(<,"x",-)"}});
}

// Unit 1 carries two markers and "colour" stands on two units, so a query on either has two hits.
// The last marker has empty texts, which a quoted "" must find while a slot left blank stays open.
const std::vector<std::string> kMarkerGraph = {"new", "MARKER(1,-,colour,-,red)",
                                               "MARKER(2,<,colour,>,blue)", "MARKER(1,-,size,-,10)",
                                               R"(MARKER(3,-,"",-,""))"};

const std::vector<std::string> kAllMarkers = {"4", R"(3,-,"",-,"")", R"(1,-,"size",-,"10")",
                                              R"(2,<,"colour",>,"blue")",
                                              R"(1,-,"colour",-,"red")"};
// These answers are shared by several spellings of one query, which must all give the same texts.
const std::vector<std::string> kUnitOne = {"2", R"(-,"size",-,"10")", R"(-,"colour",-,"red")"};
const std::vector<std::string> kColour = {"2", R"(2,<,>,"blue")", R"(1,-,-,"red")"};
const std::vector<std::string> kRed = {"1", R"(1,-,"colour",-)"};

// Given slots drop out of the line wherever they stand: with the name given, 2,<,"colour",>,"blue"
// becomes 2,<,>,"blue". The closing bracket may be missing after an open or a quoted last slot,
// but not after an unquoted text: GETMARKER(,,,,red is among the malformed queries below. GETNET
// does need its bracket.
TEST(GetMarkerTest, FourMarkerGraph) {
  const QueryCase cases[] = {
      {"GETMARKER(,,,,)", kAllMarkers},
      {"GETMARKER(1,,,,)", kUnitOne},
      {R"(GETMARKER(,,"colour",,))", kColour},
      {"GETMARKER(,,colour,,)", kColour},
      {"GETMARKER(,<,,,)", {"1", R"(2,"colour",>,"blue")"}},
      {R"(GETMARKER(,,,,"red"))", kRed},
      {"GETMARKER(,,,,red)", kRed},
      {"GETMARKER(,,,,red)tail", kRed},
      {R"(GETMARKER(2,<,"colour",>,))", {"1", R"("blue")"}},
      {R"(GETMARKER(1,,"size",,"10"))", {"1", "-,-"}},
      {R"(GETMARKER(1,-,"colour",-,"red"))", {"1", ""}},
      {R"(GETMARKER(,,,,""))", {"1", R"(3,-,"",-)"}},
      {R"(GETMARKER(,,"",,))", {"1", R"(3,-,-,"")"}},
      {"GETMARKER(,-,,>,)", {"0"}},
      {R"(GETMARKER(,,,,"Red"))", {"0"}},
      {"GETMARKER(9,,,,)", {"0"}},
      {"GETMARKER(,,,,", kAllMarkers},
      {R"(GETMARKER(,,,,"red")", kRed},
      {R"(GETMARKER(,,,,"red")tail)", kRed},
      {R"(GETMARKER(,,"colour">,))", kColour},
      {"GETMARKER( 1 ,,,,)", kUnitOne},
      {"GETMARKER(-3,,,,)", kAllMarkers},
      {"GETMARKERx,,,,)", kAllMarkers},
  };
  for (const QueryCase& c : cases) {
    testing::Session session;
    session.sendAll(kMarkerGraph);
    expectAnswers(session, c);
  }
}

// A bracket inside quotes belongs to the text and does not end the command. Quotes and backslashes
// come back escaped, as they were sent.
TEST(GetMarkerTest, SpecialBytesInTexts) {
  testing::Session session;
  session.sendAll(kMarkerGraph);
  session.sendAll({R"(MARKER(4,-,note,-,"a)b"))", R"(MARKER(4,<,"x\\y",-,"say \"hi\""))"});
  expectAnswers(session,
                {"GETMARKER(4,,,,)", {"2", R"(<,"x\\y",-,"say \"hi\"")", R"(-,"note",-,"a)b")"}});
  expectAnswers(session, {R"(GETMARKER(,,,,"a)b"))", {"1", R"(4,-,"note",-)"}});
}

// A query's graph, and its all-open query, which leaves the count and then
// the newest element's line to be read.
struct QueryGraph {
  // Only a reference is held, so the vector has to outlive this object. The two graphs used below
  // are constants of this file.
  const std::vector<std::string>& commands;
  std::string allOpen;
  std::string newestLine;
};

// Both graphs hold four elements, and the tests below rely on that when they expect "4" as the
// count.
const QueryGraph kLinkQueries{kLinkGraph, "GETNET(,,,,)", R"(4,<,"a,b",>,1)"};
const QueryGraph kMarkerQueries{kMarkerGraph, "GETMARKER(,,,,)", R"(3,-,"",-,"")"};

// Every malformed query, sent once after the all-open query on its graph and
// once without a graph: neither the pending texts nor the reply change.
TEST(QueryTest, MalformedChangesNothing) {
  struct Case {
    const QueryGraph& graph;
    std::string command;
  };
  const Case cases[] = {
      {kLinkQueries, "GETNET(,,,)"},
      {kLinkQueries, "GETNET(,,,,"},
      {kLinkQueries, "GETNET(1,-)"},
      {kLinkQueries, "GETNET"},
      {kLinkQueries, "GETNET("},
      {kLinkQueries, R"(GETNET(,,"a\)"},
      {kLinkQueries, "GETNET(,,a)"},
      {kLinkQueries, R"(GETNET(,,"a",,)"},
      {kMarkerQueries, "GETMARKER(,,,)"},
      {kMarkerQueries, "GETMARKER(,,,"},
      {kMarkerQueries, "GETMARKER(1,-)"},
      {kMarkerQueries, "GETMARKER(,,,,red"},
      {kMarkerQueries, "GETMARKER"},
      {kMarkerQueries, R"(GETMARKER(,,,,"red)"},
      {kMarkerQueries, R"(GETMARKER(,,"x,,)"},
  };
  for (const Case& c : cases) {
    for (const bool withGraph : {true, false}) {
      SCOPED_TRACE(c.command + (withGraph ? " on its graph" : " without a graph"));
      testing::Session session;
      // Without a graph this stays empty. A well-formed query would answer "0" there, so an empty
      // text shows that the command was ignored, not answered.
      std::string next;  // what RecvString returns next: the empty reply
      if (withGraph) {
        session.sendAll(c.graph.commands);
        session.send(c.graph.allOpen);
        EXPECT_EQ(session.recv(), "4");
        // Reading the count leaves the newest line next in turn. Had the malformed query cleared
        // or replaced the pending texts, the read after it would return something else.
        next = c.graph.newestLine;
      }
      session.send(c.command);
      EXPECT_EQ(session.recv(), next);
    }
  }
}

// A well-formed query replaces whatever was pending with its own answer;
// without a graph the reply becomes "0".
TEST(QueryTest, AnswerReplacesPendingTexts) {
  struct Case {
    // A pointer, unlike the reference in the test above, because a case may have no graph.
    const QueryGraph* graph;  // none: no graph
    QueryCase query;
  };
  const Case cases[] = {
      {&kLinkQueries, {"GETNET(5,,,,)", {"0"}}},
      {&kMarkerQueries, {"GETMARKER(9,,,,)", {"0"}}},
      {nullptr, {"GETNET(,,,,)", {"0"}}},
      {nullptr, {"GETMARKER(,,,,)", {"0"}}},
  };
  for (const Case& c : cases) {
    testing::Session session;
    if (c.graph != nullptr) {
      session.sendAll(c.graph->commands);
      session.send(c.graph->allOpen);
      // Four element lines are still pending at this point. expectAnswers reads "0" twice, and the
      // second read would return one of them if the query had only put its answer in front.
      EXPECT_EQ(session.recv(), "4");
    }
    expectAnswers(session, c.query);
  }
}

TEST(QueryTest, ResultLinesReadBackAsCommands) {
  // All slots open: a line is the element's text form without its brackets.
  testing::Session session;
  // The marker needs the ~ delimiter because its text contains a bracket followed by a quote,
  // which would end a plain raw string. There is one link and one marker, so replaying the lines
  // newest first cannot change the order of either kind.
  session.sendAll({"new", R"(NET(-2,-,"a\"b\\",>,0))", R"~(MARKER(7,<,"x\\y",-,"(a,b)"))~"});
  const std::string source = session.graphText();
  auto links = session.query("GETNET(,,,,)");
  auto markers = session.query("GETMARKER(,,,,)");
  testing::Session copy;
  copy.send("new");
  for (const auto& line : links) copy.send("NET(" + line + ")");
  for (const auto& line : markers) copy.send("MARKER(" + line + ")");
  EXPECT_EQ(copy.graphText(), source);
}

}  // namespace
}  // namespace korvo
