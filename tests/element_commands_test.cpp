// NET and MARKER: what each command text adds, and that malformed ones
// change nothing at all.
#include <gtest/gtest.h>

#include <string>

#include "interface/help.h"
#include "test_support.h"

namespace korvo {
namespace {

struct Case {
  std::string command;
  std::string added;  // the element's text form, or "" for nothing
};

// Sends one command to a fresh graph and compares the graph's whole text, so an extra element
// fails the case as surely as a wrong one. A session without a graph would give "no graph", so an
// expected "" also shows that the graph is still there.
void expectAdded(const Case& c) {
  SCOPED_TRACE(c.command);
  testing::Session session;
  session.send("new");
  session.send(c.command);
  EXPECT_EQ(session.graphText(), c.added.empty() ? "" : c.added + "\n");
}

TEST(NetCommandTest, FieldsAsWritten) {
  // The first byte of an end field decides: "<-" is an arrow and "->" is not, and either "<" or
  // ">" marks one at both ends. Quotes and backslashes inside a plain label are ordinary bytes,
  // escaped when written out. After a quoted label one byte is passed over whatever it is: in
  // "a">,2 that is the ">", which leaves an empty end and then 2; in "a" ,>,2 it is the space, so
  // the end is empty and the number is read from ">", giving 0. Nothing after the second number
  // matters, not even a missing ")".
  const Case cases[] = {
      {R"(NET(1,<,"road",>,2))", R"(NET(1,<,"road",>,2))"},
      {R"(NET(1,-,road,>,2))", R"(NET(1,-,"road",>,2))"},
      {R"(NET(1,>,x,<,2))", R"(NET(1,<,"x",>,2))"},
      {R"(NET(1,->,x,-,2))", R"(NET(1,-,"x",-,2))"},
      {R"(NET(1,<-,x,-,2))", R"(NET(1,<,"x",-,2))"},
      {R"(NET(1,,x,,2))", R"(NET(1,-,"x",-,2))"},
      {R"(NET(1,|,x,|,2))", R"(NET(1,-,"x",-,2))"},
      {R"(NET(1,=,x,;,2))", R"(NET(1,-,"x",-,2))"},     // the bytes beside "<"
      {R"(NET(1,?,x,=,2))", R"(NET(1,-,"x",-,2))"},     // and beside ">"
      {"NET(1,\xBC,x,\xBE,2)", R"(NET(1,-,"x",-,2))"},  // "<" and ">" with the top bit
      {R"(NET(1,-,,-,2))", R"(NET(1,-,"",-,2))"},
      {R"(NET(1,-,"",-,2))", R"(NET(1,-,"",-,2))"},
      {R"(NET(1,-, a b ,-,2))", R"(NET(1,-," a b ",-,2))"},
      {R"(NET(1,-,"a,b",-,2))", R"(NET(1,-,"a,b",-,2))"},
      {R"(NET(1,-,"a\"b",-,2))", R"(NET(1,-,"a\"b",-,2))"},
      {R"(NET(1,-,a"b\c,-,2))", R"(NET(1,-,"a\"b\\c",-,2))"},
      {R"(NET(1,<,"a">,2))", R"(NET(1,<,"a",-,2))"},
      {R"(NET(1,<,"a" ,>,2))", R"(NET(1,<,"a",-,0))"},
      {R"(NET( 7 ,-,a,-, 8 ))", R"(NET(7,-,"a",-,8))"},
      {R"(NET(x,-,a,-,y))", R"(NET(0,-,"a",-,0))"},
      {R"(NET(-3,-,a,-,4))", R"(NET(-3,-,"a",-,4))"},
      {R"(NETx5,-,a,-,6)", R"(NET(5,-,"a",-,6))"},
      {R"(NET(1,-,a,-,2)xyz)", R"(NET(1,-,"a",-,2))"},
      {R"(NET(1,-,a,-,)", R"(NET(1,-,"a",-,0))"},
      {R"(NET(99999999999,-,a,-,-99999999999))", R"(NET(2147483647,-,"a",-,-2147483648))"},
  };
  for (const Case& c : cases) expectAdded(c);
}

TEST(NetCommandTest, MalformedAddsNothing) {
  // In these raw literals the final )" belongs to the literal, so several commands stop without a
  // ")". A link needs the "," after its label and after its second end, and a quoted label needs
  // its closing quote. In "NETWORK" the "W" is passed over as the byte after the word, and "ORK"
  // has no comma. In the last text the backslash escapes the quote, so the label never closes.
  for (const char* command :
       {R"(NET(1,-,a,-))", R"(NET(1,-,a)", R"(NET(1,-,"a")", R"(NET(1-2))", "NET", "NETWORK",
        "NET(", R"(NET(1,-,"a)", R"(NET(1,-,"a\)", R"(NET(1,-,"a\",-,2))"}) {
    expectAdded({command, ""});
  }
}

TEST(MarkerCommandTest, FieldsAsWritten) {
  // A plain value runs to the first ")", so it may hold commas, and a(b)c) gives "a(b". A quoted
  // value ends at its closing quote instead: it may hold ")", and the command's own ")" may be
  // missing. Text after the end is ignored, and an empty unit field reads as 0.
  const Case cases[] = {
      {R"(MARKER(5,-,"colour",-,"red"))", R"(MARKER(5,-,"colour",-,"red"))"},
      {R"(MARKER(5,<,colour,>,red))", R"(MARKER(5,<,"colour",>,"red"))"},
      {R"(MARKER(5,-,colour,-,))", R"(MARKER(5,-,"colour",-,""))"},
      {R"(MARKER(5,-,colour,-,""))", R"(MARKER(5,-,"colour",-,""))"},
      {R"(MARKER(5,-,colour,-,a,b))", R"(MARKER(5,-,"colour",-,"a,b"))"},
      {R"(MARKER(5,-,colour,-,a(b)c))", R"(MARKER(5,-,"colour",-,"a(b"))"},
      {R"(MARKER(5,-,colour,-,"a)b"))", R"(MARKER(5,-,"colour",-,"a)b"))"},
      {R"(MARKER(5,-,colour,-,"red")", R"(MARKER(5,-,"colour",-,"red"))"},
      {R"(MARKER(5,-,colour,-,red)tail)", R"(MARKER(5,-,"colour",-,"red"))"},
      {R"(MARKER(,-,a,-,b))", R"(MARKER(0,-,"a",-,"b"))"},
      {R"(MARKER(4,-,"x\\y",-,"say \"hi\""))", R"(MARKER(4,-,"x\\y",-,"say \"hi\""))"},
  };
  for (const Case& c : cases) expectAdded(c);
}

TEST(MarkerCommandTest, MalformedAddsNothing) {
  // The first text differs from an accepted one just by the missing ")", which a plain value
  // cannot do without. The last two open a quote that never closes; the final one ends right after
  // a backslash.
  for (const char* command :
       {R"(MARKER(5,-,colour,-,red)", R"(MARKER(5,-,colour))", R"(MARKER(5))", "MARKER", "MARKER(",
        R"(MARKER(5,-,colour,-,"red)", R"(MARKER(5,-,colour,-,"red\)"}) {
    expectAdded({command, ""});
  }
}

TEST(ElementCommandTest, WithoutActiveGraphNothingIsKept) {
  testing::Session session;
  session.send("NET(1,-,a,-,2)");
  session.send("MARKER(9,-,m,-,v)");
  EXPECT_EQ(session.graphText(), "no graph");
  session.send("new");
  session.send("getNewUnitNumber");
  // The dropped elements named units 1, 2 and 9. An answer of 1, not 10, shows that they left no
  // trace in the new graph's counter either.
  EXPECT_EQ(session.recv(), "1");
  EXPECT_EQ(session.graphText(), "");
}

TEST(ElementCommandTest, NeverAnswers) {
  for (const char* command : {"NET(1,-,a,-,2)", "NET(1,-,a", "MARKER(1,-,m,-,v)", "MARKER(5)"}) {
    SCOPED_TRACE(command);
    testing::Session session;
    // HELP comes last so that a reply is set while GETNET's texts are still pending. The pending
    // texts are handed out first, so the first two receives give the count and the line, not the
    // help text.
    session.sendAll({"new", "NET(1,-,a,-,2)", "GETNET(,,,,)", "HELP"});
    session.send(command);
    EXPECT_EQ(session.recv(), "1");  // the pending count, untouched
    EXPECT_EQ(session.recv(), "1,-,\"a\",-,2");
    // Draining the pending texts left the last of them as the reply, so HELP is sent again to have
    // a known reply that the command could disturb.
    session.send("HELP");
    session.send(command);
    EXPECT_EQ(session.recv(), kHelpSummary);
  }
}

TEST(ElementCommandTest, OnlyTheActiveGraphGrows) {
  testing::Session session;
  session.sendAll({"new", "NET(1,-,a,-,2)", "new", "MARKER(3,-,m,-,v)"});
  EXPECT_EQ(session.graphText(), "MARKER(3,-,\"m\",-,\"v\")\n");
  session.send("getNewUnitNumber");
  // One more than 3, the largest unit named in the second graph. The first graph, with units 1 and
  // 2, would have answered 3.
  EXPECT_EQ(session.recv(), "4");
}

}  // namespace
}  // namespace korvo
