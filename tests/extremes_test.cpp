// The module at its extremes: command texts of 64 MiB, a million pending
// query lines drained one RecvString at a time, a GETWAY answer of a million
// units through the command channel, unit numbers at and past the 32-bit
// limits in every integer field, texts holding every byte from 1 to 255,
// and a null command.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "element_text.h"
#include "test_support.h"

namespace korvo {
namespace {

constexpr std::size_t kHugeSize = std::size_t{64} << 20;  // 64 MiB

// Every byte from 1 to 255, in order.
std::string everyByte() {
  std::string bytes;
  for (int b = 1; b <= 255; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

// `text` without the bytes in `drop`.
std::string without(std::string text, std::string_view drop) {
  std::erase_if(text, [&](char c) { return drop.find(c) != std::string_view::npos; });
  return text;
}

// ---------------------------------------------------------------------------
// Command texts of 64 MiB.

// True when `text` is `size` copies of `byte`.
bool isRun(std::string_view text, std::size_t size, char byte) {
  return text.size() == size && text.find_first_not_of(byte) == std::string_view::npos;
}

TEST(HugeCommandTest, LabelOf64MiB) {
  testing::Session session;
  session.send("new");
  std::string command = "NET(1,-,";
  command.append(kHugeSize, 'q');
  command += ",>,2)";
  session.send(command);
  command = std::string();
  ASSERT_EQ(session.registry.activeGraph()->links().size(), 1u);
  EXPECT_TRUE(isRun(session.registry.activeGraph()->links()[0].label(), kHugeSize, 'q'));

  session.send("GETNET(1,-,,>,2)");
  EXPECT_EQ(session.recv(), "1");
  const std::string_view line = session.registry.recvString();
  ASSERT_EQ(line.size(), kHugeSize + 2);
  EXPECT_EQ(line.front(), '"');
  EXPECT_EQ(line.back(), '"');
  EXPECT_TRUE(isRun(line.substr(1, kHugeSize), kHugeSize, 'q'));
  // The buffer that held the command is given back; small commands go on.
  EXPECT_LT(session.registry.commandBuffer().capacity(), std::size_t{1} << 20);
  session.send("getNewUnitNumber");
  EXPECT_EQ(session.recv(), "3");
}

TEST(HugeCommandTest, QuotedValueOf64MiBWithEscapes) {
  // Each 4 KiB block ends in an escaped double quote or backslash, so the
  // reader unescapes all the way through.
  const std::string plainBlock(4095, 'v');
  std::string value;
  std::string quoted = "\"";
  value.reserve(kHugeSize);
  quoted.reserve(kHugeSize + kHugeSize / 4096 + 2);
  for (std::size_t block = 0; value.size() < kHugeSize; ++block) {
    const char special = block % 2 == 0 ? '"' : '\\';
    value += plainBlock;
    value.push_back(special);
    quoted += plainBlock;
    quoted.push_back('\\');
    quoted.push_back(special);
  }
  quoted += "\"";
  testing::Session session;
  session.send("new");
  session.send("MARKER(1,-,m,-," + quoted + ")");
  ASSERT_EQ(session.registry.activeGraph()->markers().size(), 1u);
  EXPECT_TRUE(session.registry.activeGraph()->markers()[0].value() == value);
  session.send("GETMARKER(,,,," + quoted + ")");
  EXPECT_EQ(session.recv(), "1");
  EXPECT_EQ(session.recv(), "1,-,\"m\",-");
  session.sendAll({"MARKER(2,-,m,-,B)", "NET(1,-,e,>,2)", "GETWAY(" + quoted + ",B)"});
  EXPECT_EQ(session.recv(), "1,2");
}

TEST(HugeCommandTest, MalformedAndUnrecognisedTextsOf64MiBChangeNothing) {
  struct Malformed {
    const char* head;  // before the 64 MiB of filler
    const char* tail;  // after it
  };
  const Malformed cases[] = {
      {"", ""},                 // no command word
      {"NET(1,-,", ""},         // a plain label without ","
      {"NET(1,-,\"", ""},       // a quoted label never closed
      {"MARKER(1,-,a,-,", ""},  // a plain value without ")"
      {"GETNET(,,,", ""},       // no ")" after the pattern
      {"GETWAY(\"", "\\"},      // ends right after a backslash
  };
  std::string text;
  text.reserve(kHugeSize + 32);
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.head);
    text.assign(c.head);
    text.append(kHugeSize, 'z');
    text += c.tail;
    testing::Session session;
    session.sendAll({"new", "NET(1,-,a,-,2)", "GETNET(,,,,)"});
    session.send(text);
    EXPECT_EQ(session.recv(), "1");
    EXPECT_EQ(session.recv(), "1,-,\"a\",-,2");
    EXPECT_EQ(session.graphText(), "NET(1,-,\"a\",-,2)\n");
  }
}

// ---------------------------------------------------------------------------
// A million links: their GETNET lines drained one at a time, and the GETWAY
// chain through all of them, built and answered through the command channel.

class MillionUnitTest : public ::testing::Test {
 protected:
  static constexpr std::int32_t kUnits = 1000000;
  static constexpr std::int32_t kFirst = 2147483647 - kUnits + 1;  // up to the largest

  // Link i leads from kFirst + i to kFirst + i + 1; every third one is
  // written from its other end.
  static std::string linkLine(std::int32_t i) {
    const std::string from = std::to_string(kFirst + i);
    const std::string to = std::to_string(kFirst + i + 1);
    return i % 3 == 0 ? to + ",<,\"e\",-," + from : from + ",-,\"e\",>," + to;
  }

  static void SetUpTestSuite() {
    session_ = new testing::Session;
    session_->send("new");
    for (std::int32_t i = 0; i + 1 < kUnits; ++i) session_->send("NET(" + linkLine(i) + ")");
    session_->send("MARKER(" + std::to_string(kFirst) + ",-,m,-,A)");
    session_->send("MARKER(2147483647,-,m,-,B)");
  }
  static void TearDownTestSuite() {
    delete session_;
    session_ = nullptr;
  }

  static testing::Session* session_;
};

testing::Session* MillionUnitTest::session_ = nullptr;

TEST_F(MillionUnitTest, PendingLinesDrainOneAtATime) {
  session_->send("GETNET(,,,,)");
  ASSERT_EQ(session_->registry.pending().size(), static_cast<std::size_t>(kUnits));
  EXPECT_EQ(session_->recv(), std::to_string(kUnits - 1));
  int wrong = 0;
  for (std::int32_t i = kUnits - 2; i >= 0; --i) {
    if (session_->recv() != linkLine(i) && ++wrong <= 5) ADD_FAILURE() << "line of link " << i;
  }
  EXPECT_TRUE(session_->registry.pending().empty());
  EXPECT_EQ(session_->recv(), linkLine(0));
  EXPECT_EQ(session_->recv(), linkLine(0));
}

TEST_F(MillionUnitTest, WayThroughEveryUnit) {
  std::string expected;
  for (std::int32_t i = 0; i < kUnits; ++i) {
    if (i != 0) expected += ",";
    expected += std::to_string(kFirst + i);
  }
  session_->send("GETWAY(A,B)");
  const std::string answer = session_->recv();
  EXPECT_EQ(answer.size(), expected.size());
  EXPECT_TRUE(answer == expected) << answer.substr(0, 100);
  session_->send("GETWAY(B,A)");
  EXPECT_EQ(session_->recv(), "NOWAY");
  session_->send("getNewUnitNumber");
  EXPECT_EQ(session_->recv(), "");  // 2147483647 is in use: no number is left
}

// ---------------------------------------------------------------------------
// Integer fields: a number read is clamped to the 32-bit range.

struct NumberCase {
  std::string field;
  std::int32_t read;
};

const NumberCase kNumbers[] = {
    {"2147483647", 2147483647},
    {"-2147483648", -2147483647 - 1},
    {"2147483648", 2147483647},
    {"-2147483649", -2147483647 - 1},
    {"4294967295", 2147483647},
    {"4294967296", 2147483647},
    {"4294967297", 2147483647},
    {"99999999999999999999999999999999", 2147483647},
    {"-99999999999999999999999999999999", -2147483647 - 1},
    {"+2147483647", 2147483647},
    {"+2147483648", 2147483647},
    {"00000000000000000000000002147483647", 2147483647},
    {"-00000000000000000000000002147483648", -2147483647 - 1},
    {"-0", 0},
    {" \t\n\v\f\r2147483648", 2147483647},
    {"2147483648x", 2147483647},
    {"21474836470", 2147483647},
    {"-21474836480", -2147483647 - 1},
};

TEST(NumberLimitTest, EveryElementField) {
  for (const NumberCase& c : kNumbers) {
    SCOPED_TRACE(c.field);
    const std::string read = std::to_string(c.read);
    testing::Session session;
    session.sendAll({"new", "NET(" + c.field + ",-,a,>,1)", "NET(1,-,b,>," + c.field + ")",
                     "MARKER(" + c.field + ",-,m,-,v)"});
    EXPECT_EQ(session.graphText(), "NET(" + read + ",-,\"a\",>,1)\nNET(1,-,\"b\",>," + read +
                                       ")\nMARKER(" + read + ",-,\"m\",-,\"v\")\n");
  }
}

// A query field out of range asks what the nearest limit asks: the largest
// number is a given unit, the smallest (negative) an open one.
TEST(NumberLimitTest, EveryQueryField) {
  const std::vector<std::string> graph = {
      "new",
      "NET(2147483647,-,top,>,0)",
      "NET(-2147483648,-,bottom,>,2147483647)",
      "NET(5,-,other,>,6)",
      "MARKER(2147483647,-,m,-,top)",
      "MARKER(-2147483648,-,m,-,bottom)",
      "MARKER(0,-,m,-,zero)",
  };
  auto answers = [&](const std::string& query) {
    testing::Session session;
    session.sendAll(graph);
    session.send(query);
    // Every pending text, and the reply once more.
    const std::size_t count = session.registry.pending().size() + 1;
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < count; ++i) texts.push_back(session.recv());
    return texts;
  };
  for (const NumberCase& c : kNumbers) {
    SCOPED_TRACE(c.field);
    const std::string limit = c.read < 0 ? "" : std::to_string(c.read);
    EXPECT_EQ(answers("GETNET(" + c.field + ",,,,)"), answers("GETNET(" + limit + ",,,,)"));
    EXPECT_EQ(answers("GETNET(,,,," + c.field + ")"), answers("GETNET(,,,," + limit + ")"));
    EXPECT_EQ(answers("GETMARKER(" + c.field + ",,,,)"), answers("GETMARKER(" + limit + ",,,,)"));
  }
  EXPECT_EQ(answers("GETNET(2147483647,,,,)"),
            (std::vector<std::string>{"2", "<,\"bottom\",-,-2147483648", "-,\"top\",>,0",
                                      "-,\"top\",>,0"}));
  EXPECT_EQ(answers("GETMARKER(2147483647,,,,)"),
            (std::vector<std::string>{"1", "-,\"m\",-,\"top\"", "-,\"m\",-,\"top\""}));
}

TEST(NumberLimitTest, UnitCounterAtTheLargestNumber) {
  testing::Session session;
  session.sendAll({"new", "NET(2147483645,-,a,-,-2147483648)", "getNewUnitNumber"});
  EXPECT_EQ(session.recv(), "2147483646");
  session.send("getNewUnitNumber");
  EXPECT_EQ(session.recv(), "2147483647");
  for (int i = 0; i < 3; ++i) {
    session.send("getNewUnitNumber");
    EXPECT_EQ(session.recv(), "");  // none left; never a number in use, never a wrap
  }
  session.send("MARKER(2147483647,-,m,-,v)");
  session.send("getNewUnitNumber");
  EXPECT_EQ(session.recv(), "");
  session.send("new");
  session.send("getNewUnitNumber");
  EXPECT_EQ(session.recv(), "1");  // the next graph counts for itself
}

// ---------------------------------------------------------------------------
// Texts holding every byte from 1 to 255.

TEST(EveryByteTest, QuotedTextsRoundTrip) {
  const std::string all = everyByte();
  const std::string quoted = testing::quoteText(all);
  testing::Session session;
  session.sendAll({"new", "NET(1,<," + quoted + ",>,2)",
                   "MARKER(2,-," + quoted + ",-," + quoted + ")", "MARKER(1,-,x,-,start)"});
  const Graph& graph = *session.registry.activeGraph();
  ASSERT_EQ(graph.links().size(), 1u);
  ASSERT_EQ(graph.markers().size(), 2u);
  EXPECT_EQ(graph.links()[0].label(), all);
  EXPECT_EQ(graph.markers()[0].label(), all);
  EXPECT_EQ(graph.markers()[0].value(), all);

  EXPECT_EQ(session.query("GETNET(,,,,)"), (std::vector<std::string>{"1,<," + quoted + ",>,2"}));
  EXPECT_EQ(session.query("GETNET(,," + quoted + ",,)"), (std::vector<std::string>{"1,<,>,2"}));
  EXPECT_EQ(session.query("GETMARKER(,,,," + quoted + ")"),
            (std::vector<std::string>{"2,-," + quoted + ",-"}));
  EXPECT_EQ(session.query("GETMARKER(,," + quoted + ",,)"),
            (std::vector<std::string>{"2,-,-," + quoted}));
  session.send("GETWAY(start," + quoted + ")");
  EXPECT_EQ(session.recv(), "NOWAY");  // the link has arrows at both ends
  session.send("GETWAY(" + quoted + "," + quoted + ")");
  EXPECT_EQ(session.recv(), "2");

  // The text forms, sent back, add equal elements.
  const std::string before = session.graphText();
  testing::Session again;
  again.send("new");
  for (const NetLink& link : graph.links()) again.send(testing::textForm(link));
  for (const Marker& marker : graph.markers()) again.send(testing::textForm(marker));
  EXPECT_EQ(again.graphText(), before);
}

TEST(EveryByteTest, PlainTextsTakeEveryByteButTheirTerminator) {
  const std::string label = without(everyByte(), ",");  // starts with byte 1, not a quote
  const std::string value = without(everyByte(), ")");
  testing::Session session;
  session.sendAll({"new", "NET(1,-," + label + ",>,2)", "MARKER(1,-," + label + ",-," + value + ")",
                   "MARKER(2,-,m,-," + value + "tail"});
  const Graph& graph = *session.registry.activeGraph();
  ASSERT_EQ(graph.links().size(), 1u);
  ASSERT_EQ(graph.markers().size(), 1u);  // the last marker's plain value has no ")"
  EXPECT_EQ(graph.links()[0].label(), label);
  EXPECT_EQ(graph.markers()[0].label(), label);
  EXPECT_EQ(graph.markers()[0].value(), value);
  EXPECT_EQ(session.query("GETNET(,," + label + ",,)"), (std::vector<std::string>{"1,-,>,2"}));
  EXPECT_EQ(session.query("GETMARKER(,," + label + ",," + value + ")"),
            (std::vector<std::string>{"1,-,-"}));
  // A plain start value ends at its ",", a plain goal value at its ")".
  const std::string start = without(value, ",");
  session.sendAll({"MARKER(3,-,m,-," + start + ")", "NET(3,-,e,>,1)"});
  session.send("GETWAY(" + start + "," + value + ")");
  EXPECT_EQ(session.recv(), "3,1");
}

TEST(EveryByteTest, EachByteAloneAsLabelValueAndEnd) {
  for (int b = 1; b <= 255; ++b) {
    const std::string byte(1, static_cast<char>(b));
    SCOPED_TRACE("byte " + std::to_string(b));
    testing::Session session;
    const std::string quoted = testing::quoteText(byte);
    session.sendAll(
        {"new", "NET(1,-," + quoted + ",-,2)", "MARKER(1,-," + quoted + ",-," + quoted + ")"});
    const Graph& graph = *session.registry.activeGraph();
    ASSERT_EQ(graph.links().size(), 1u);
    ASSERT_EQ(graph.markers().size(), 1u);
    EXPECT_EQ(graph.links()[0].label(), byte);
    EXPECT_EQ(graph.markers()[0].value(), byte);
    if (b != ',') {
      // As an end character: only "<" and ">" mark an arrow.
      session.send("NET(3," + byte + ",x," + byte + ",4)");
      ASSERT_EQ(graph.links().size(), 2u);
      const bool arrow = b == '<' || b == '>';
      EXPECT_EQ(graph.links()[1].endFlags(), arrow ? 3 : 0);
    }
  }
}

// ---------------------------------------------------------------------------
// A null command.

TEST(NullCommandTest, IgnoredInEveryState) {
  testing::Session session;
  sendCommand(session.registry, nullptr);
  EXPECT_EQ(session.recv(), "");
  EXPECT_EQ(session.registry.activeGraphNumber(), 0);

  session.sendAll({"new", "NET(1,-,a,-,2)", "NET(3,-,b,-,4)", "GETNET(,,,,)"});
  EXPECT_EQ(session.recv(), "2");
  for (int i = 0; i < 1000; ++i) sendCommand(session.registry, nullptr);
  EXPECT_EQ(session.recv(), "3,-,\"b\",-,4");  // pending texts stay pending
  EXPECT_EQ(session.recv(), "1,-,\"a\",-,2");
  sendCommand(session.registry, nullptr);
  EXPECT_EQ(session.recv(), "1,-,\"a\",-,2");  // and so does the reply
  EXPECT_EQ(session.graphText(), "NET(1,-,\"a\",-,2)\nNET(3,-,\"b\",-,4)\n");
  session.send("getActivNumber");
  EXPECT_EQ(session.recv(), "1");
}

}  // namespace
}  // namespace korvo
