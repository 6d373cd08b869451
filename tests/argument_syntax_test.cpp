/*
 * Checks how a command's arguments are taken apart: quoted texts, arrow ends, clamped integers and
 * text fields closed by a terminator. The tables pair an input with its expected result, and
 * SCOPED_TRACE puts that input into any failure message. An expected value of none means the read
 * must fail, which is kept apart from reading an empty text or a zero.
 */
#include "syntax/argument_syntax.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace korvo {
namespace {

TEST(ReadQuotedTextTest, UnescapesAndReportsTheEnd) {
  struct Case {
    std::string text;
    std::optional<std::string> value;  // none: unterminated
    // Index just after the closing quote, counted in raw bytes with the backslashes: "a\"b" takes
    // 6 bytes but yields 3. Not compared in rows without a value.
    std::size_t end;
  };
  const Case cases[] = {
      {R"("a\"b")", "a\"b", 6},
      {R"("a\\b")", "a\\b", 6},
      {R"("\n")", "n", 4},
      {R"("")", "", 2},
      {R"~("a,b)" tail)~", "a,b)", 6},
      {R"("x"y")", "x", 3},
      {R"("abc)", std::nullopt, 0},
      {R"("ab\)", std::nullopt, 0},
      {R"(")", std::nullopt, 0},
      {R"("\")", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto result = readQuotedText(c.text, 0);
    // ASSERT leaves the test on a mismatch, so *c.value below is read only when it holds a value.
    ASSERT_EQ(result.has_value(), c.value.has_value());
    if (result) {
      EXPECT_EQ(result->text, *c.value);
      EXPECT_EQ(result->end, c.end);
    }
  }
}

TEST(ReadQuotedTextTest, NeverReadsPastTheView) {
  // The closing quote lies just outside the view.
  const std::string buffer = R"("abc")";
  EXPECT_FALSE(readQuotedText(std::string_view(buffer).substr(0, 4), 0));
  // Here the view ends on the backslash, so the byte it would escape is already outside.
  EXPECT_FALSE(readQuotedText(std::string_view(R"("a\")").substr(0, 3), 0));
}

// An end field is an arrow by its first byte alone: "<" and ">" are the only
// arrows (each byte alone as an end: EveryByteTest), whatever follows.
TEST(ArgumentReaderTest, ArrowAtStart) {
  struct Case {
    std::string rest;
    bool arrow;
  };
  // The last two rows are '<' and '>' with the top bit set (0x3C + 0x80 = 0xBC), which must not
  // pass as arrows.
  const Case cases[] = {
      {"<", true},  {">", true},   {"<-,x", true},  {">>", true},    {"-", false},
      {"", false},  {",<", false}, {" <", false},   {"=", false},    {";", false},
      {"?", false}, {"-<", false}, {"\xBC", false}, {"\xBE", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rest);
    EXPECT_EQ(ArgumentReader(c.rest).arrowAtStart(), c.arrow);
  }
}

TEST(ReadIntegerFieldTest, ReadsLikePercentDAndClamps) {
  struct Case {
    std::string text;
    std::optional<std::int32_t> value;
  };
  // A sign counts only when a digit follows at once, so "- 3" gives none. The 26-digit rows
  // overflow 64 bits as well, so clamping a finished 64-bit sum would not be enough.
  const Case cases[] = {
      {"12", 12},
      {" 12", 12},
      {"\t\n\v\f\r 5", 5},
      {"+7", 7},
      {"-3", -3},
      {"12abc", 12},
      {"007", 7},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"- 3", std::nullopt},
      {"+-3", std::nullopt},
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"-2147483648", INT32_MIN},
      {"-2147483649", INT32_MIN},
      {"99999999999999999999999999", 2147483647},
      {"-99999999999999999999999999", INT32_MIN},
      {"0", 0},
      {"-0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(readIntegerField(c.text), c.value);
  }
}

TEST(ArgumentReaderTest, TextFieldForms) {
  struct Case {
    std::string rest;
    char terminator;
    std::optional<std::string> field;  // none: malformed
    std::string restAfter;
  };
  const Case cases[] = {
      {" a b ,x", ',', " a b ", "x"},
      {",x", ',', "", "x"},
      {"a\\\"b,x", ',', "a\\\"b", "x"},  // plain: backslash and quote are ordinary
      {"\"a,b\",x", ',', "a,b", "x"},
      {"\"a\" ,x", ',', "a", ",x"},  // one byte after the quote is skipped
      {"\"a\">,x", ',', "a", ",x"},
      {"\"a\"", ',', "a", ""},
      {"\"a\\\"b\",x", ',', "a\"b", "x"},
      {"a,b)tail", ')', "a,b", "tail"},
      {"abc", ',', std::nullopt, "abc"},
      {"\"abc", ',', std::nullopt, "\"abc"},
      {"\"ab\\", ')', std::nullopt, "\"ab\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rest);
    ArgumentReader args(c.rest);
    std::string_view field;
    std::string storage;
    bool ok = args.textField(c.terminator, &field, &storage);
    ASSERT_EQ(ok, c.field.has_value());
    if (ok) {
      EXPECT_EQ(field, *c.field);
    }
    // Checked after a failure too: a malformed field must leave the rest where it was.
    EXPECT_EQ(args.rest(), c.restAfter);
  }
}

}  // namespace
}  // namespace korvo
