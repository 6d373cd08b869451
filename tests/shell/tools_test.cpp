// The shell's pieces one by one, where a table shows a fault more plainly
// than a whole run: command words, the encoding, the script format, dot-
// command words, result lines and the Windows command line. Built for
// Windows too, where it runs under the emulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"
#include "shell/command_words.h"
#include "shell/element_lines.h"
#include "shell/module_session.h"
#include "shell/options.h"
#include "shell/script_format.h"
#include "shell/shell.h"
#include "shell/text_codec.h"
#include "shell/words.h"

namespace korvo::shell {
namespace {

// The kind follows from the start of the command alone and doesn't tell whether the rest is well
// formed. NET, MARKER and the GET queries match as prefixes, so NETWORK counts as NET. "new" and
// the two number queries must match whole, and HELP may be followed only by a colon. The empty
// command gets a reply, like HELP.
TEST(ShellAnswerKindTest, FollowsTheCommandWords) {
  struct Case {
    const char* command;
    AnswerKind kind;
  } cases[] = {
      {"", AnswerKind::kReply},
      {"HELP", AnswerKind::kReply},
      {"HELP:new", AnswerKind::kReply},
      {"HELP:", AnswerKind::kReply},
      {"HELP ", AnswerKind::kUnrecognised},
      {"help", AnswerKind::kUnrecognised},
      {"new", AnswerKind::kNone},
      {"new ", AnswerKind::kUnrecognised},
      {"getActivNumber", AnswerKind::kReply},
      {"getNewUnitNumber", AnswerKind::kReply},
      {"NET", AnswerKind::kNone},
      {"NETWORK", AnswerKind::kNone},
      {"MARKER(1,-,a,-,b)", AnswerKind::kNone},
      {"GETNET", AnswerKind::kLines},
      {"GETNETx", AnswerKind::kLines},
      {"GETMARKER(,,,,", AnswerKind::kLines},
      {"GETMARKE", AnswerKind::kUnrecognised},
      {"GETWAY(A,B)", AnswerKind::kReply},
      {"GETWA", AnswerKind::kUnrecognised},
      {" NET(1,-,a,-,2)", AnswerKind::kUnrecognised},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(answerKindOf(c.command), c.kind);
  }
}

TEST(ShellTextCodecTest, Cp1251IsOneToOneOnEveryByte) {
  TextCodec codec(Encoding::kCp1251);
  // The loop includes 0x98, which Windows-1251 leaves unassigned; it too must have a shown form
  // that leads back to it.
  for (int byte = 1; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const std::string original(1, static_cast<char>(byte));
    const std::string shown = codec.toShell(original);
    std::string back;
    std::string error;
    ASSERT_TRUE(codec.toModule(shown, &back, &error)) << error;
    // Since every byte comes back as itself, no two bytes can share a shown form.
    EXPECT_EQ(back, original);
    EXPECT_EQ(shown.size() == 1, byte < 0x80);
  }
  // A wrong table could still be one-to-one, so a few bytes are also held against fixed UTF-8. The
  // first three become two bytes each, the last two become three.
  EXPECT_EQ(codec.toShell("\xC0\xFF\xA8\xB9\x88"),
            "\xD0\x90\xD1\x8F\xD0\x81\xE2\x84\x96\xE2\x82\xAC");
}

TEST(ShellTextCodecTest, Cp1251RefusesWhatItCannotCarry) {
  TextCodec codec(Encoding::kCp1251);
  // Positions in the errors count from 1 and point at the first byte of the bad sequence, so
  // "a\xFF" fails at byte 2. The last row is valid UTF-8 and fails only because the code page
  // lacks the character.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"a\xFF", "the text is not valid UTF-8 (byte 2)"},
      {"\xD0", "the text is not valid UTF-8 (byte 1)"},
      {"\xC0\x80", "the text is not valid UTF-8 (byte 1)"},      // overlong
      {"\xED\xA0\x80", "the text is not valid UTF-8 (byte 1)"},  // a surrogate
      {"x\xE4\xB8\xAD", "the character at byte 2 has no Windows-1251 form"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out;
    std::string error;
    EXPECT_FALSE(codec.toModule(c.text, &out, &error));
    EXPECT_EQ(error, c.error);
  }
  std::string out;
  std::string error;
  // The default codec passes bytes through unchanged, even those that are not valid UTF-8.
  EXPECT_TRUE(TextCodec().toModule("\xFF\x01", &out, &error));
  EXPECT_EQ(out, "\xFF\x01");
}

TEST(ShellTextCodecTest, VisibleUtf8) {
  EXPECT_EQ(visibleUtf8("plain \xD0\xB4 text"), "plain \xD0\xB4 text");
  // Control characters, the line end among them, are written as a backslash, x and two capital hex
  // digits, so the shown text stays on one line.
  EXPECT_EQ(visibleUtf8("a\nb\x7F"), "a\\x0Ab\\x7F");
  // Bytes that form no character are escaped one by one. The second is a lead byte with nothing
  // after it.
  EXPECT_EQ(visibleUtf8("\xFF\xD0"), "\\xFF\\xD0");
}

TEST(ShellScriptFormatTest, SendFormCarriesEveryCommand) {
  // These include texts a script line can't hold as they stand, such as one with a line end
  // inside. The last has the literal text %0A beside a real line end, and the two must not become
  // the same on the way back.
  const std::string commands[] = {"NET(1,-,a,-,2)", "", ".x", "#x", "a\nb", "100%", "\r", "%0A\n"};
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    const std::string line = scriptLineFor(command);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    std::string back;
    std::string error;
    // The six characters of ".send " are cut off before decoding. Any other line is the command
    // itself and must equal it without decoding.
    if (line.starts_with(".send ")) {
      ASSERT_TRUE(decodeSendText(line.substr(6), &back, &error)) << error;
    } else {
      back = line;
    }
    EXPECT_EQ(back, command);
  }
  // A percent sign alone is no reason for the .send form.
  EXPECT_EQ(scriptLineFor("NET(1,-,\"100%\",-,2)"), "NET(1,-,\"100%\",-,2)");
}

TEST(ShellScriptFormatTest, LinesAndTheirEnds) {
  // Both kinds of line end are left out of the line, an empty line is kept, and the last line
  // counts though nothing ends it.
  const std::string text = "a\r\nb\n\nc";
  std::vector<std::string> lines;
  std::size_t at = 0;
  std::string_view line;
  while (nextLine(text, &at, &line)) lines.emplace_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "", "c"}));
}

TEST(ShellWordsTest, SplitsAndQuotes) {
  // A quote opens a quoted word only at the word's start, so x"y keeps its quote. A pair of quotes
  // with nothing between gives an empty word, which blanks alone never do.
  struct Case {
    const char* text;
    std::vector<std::string> words;
    const char* error;  // null: succeeds
  } cases[] = {
      {"", {}, nullptr},
      {"  a\tb  ", {"a", "b"}, nullptr},
      {"\"a b\" c", {"a b", "c"}, nullptr},
      {"\"say \\\"hi\\\"\" \"\"", {"say \"hi\"", ""}, nullptr},
      {"x\"y", {"x\"y"}, nullptr},
      {"\"open", {}, "a quoted word is not closed"},
      {"\"a\"b", {}, "a quoted word must be followed by a blank"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> words;
    std::string error;
    EXPECT_EQ(splitWords(c.text, &words, &error), c.error == nullptr);
    if (c.error == nullptr) {
      EXPECT_EQ(words, c.words);
    } else {
      EXPECT_EQ(error, c.error);
    }
  }
}

TEST(ShellElementLinesTest, ReadsWhatTheQueriesWrite) {
  // Without the C++ escapes the label field reads "a\"b,\\". The comma inside the quotes must not
  // end the field, and each backslash gives way to the character after it. The units take the full
  // 32-bit range, up to 2147483647.
  auto link = parseLinkLine("-3,<,\"a\\\"b,\\\\\",-,2147483647");
  ASSERT_TRUE(link);
  EXPECT_EQ(link->firstUnit, -3);
  EXPECT_TRUE(link->firstArrow);
  EXPECT_EQ(link->label, "a\"b,\\");
  EXPECT_FALSE(link->secondArrow);
  EXPECT_EQ(link->secondUnit, 2147483647);
  auto marker = parseMarkerLine("5,-,\"\",>,\"x)y\"");
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->value, "x)y");
  EXPECT_TRUE(marker->secondArrow);

  // Each line breaks one rule: a field missing or one too many, the wrong arrow for the first end,
  // a label unquoted or unclosed, a unit that is no number, and a unit one above the 32-bit limit.
  for (const char* bad : {"", "1,-,\"a\",-", "1,-,\"a\",-,2,", "1,>,\"a\",-,2", "1,-,a,-,2",
                          "1,-,\"a,-,2", "x,-,\"a\",-,2", "1,-,\"a\",-,2147483648"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parseLinkLine(bad));
  }
  // The last field of a marker must be quoted text, so a line shaped like a link is refused.
  EXPECT_FALSE(parseMarkerLine("5,-,\"\",-,7"));
  EXPECT_EQ(quoteText("a\"b\\"), "\"a\\\"b\\\\\"");
}

TEST(ShellElementLinesTest, LeadsFrom) {
  // The fields run as in a query line: unit, arrow, label, arrow, unit. A link leads towards the
  // end that has the arrow, so the first two records both lead from 1 to 2. With arrows at both
  // ends it is not taken to lead from 1 to 2.
  LinkRecord forward{1, false, "", true, 2};
  LinkRecord backward{2, true, "", false, 1};
  LinkRecord both{1, true, "", true, 2};
  EXPECT_TRUE(leadsFrom(forward, 1, 2));
  EXPECT_FALSE(leadsFrom(forward, 2, 1));
  EXPECT_TRUE(leadsFrom(backward, 1, 2));
  EXPECT_FALSE(leadsFrom(backward, 2, 1));
  EXPECT_FALSE(leadsFrom(both, 1, 2));
}

TEST(ShellOptionsTest, CommandLines) {
  // A value may follow its option as the next word or after an equals sign. "--module" at the end
  // and "--module=" fail differently: the first has no value, the second an empty one.
  struct Case {
    std::vector<std::string> arguments;
    const char* error;  // null: succeeds
  } cases[] = {
      {{"--module", "m.so", "--raw", "a.korvo", "-", "--echo"}, nullptr},
      {{"--module=m.so", "--encoding=cp1251"}, nullptr},
      {{"--", "--raw"}, nullptr},
      {{"--module"}, "option --module needs a value"},
      {{"--module="}, "option --module needs a path"},
      {{"--raw=1"}, "option --raw takes no value"},
      {{"--encoding", "utf-16"}, "unknown encoding 'utf-16' (bytes or cp1251)"},
      {{"-x"}, "unknown option '-x'"},
      {{"--bail", "-init", "i.korvo", "--init=j.korvo"}, nullptr},
      {{"-init"}, "option -init needs a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    Options options;
    std::string error;
    EXPECT_EQ(parseOptions(c.arguments, &options, &error), c.error == nullptr) << error;
    if (c.error != nullptr) {
      EXPECT_EQ(error, c.error);
    }
  }
  Options options;
  std::string error;
  // Options may come after file names, and a lone "-" is kept as a file. After "--" everything is
  // a file name, so "--echo" lands in the list and echo stays off.
  ASSERT_TRUE(
      parseOptions({"--module", "m.so", "a", "-", "--raw", "--", "--echo"}, &options, &error));
  EXPECT_EQ(options.modulePath, "m.so");
  EXPECT_TRUE(options.raw);
  EXPECT_FALSE(options.echo);
  EXPECT_EQ(options.files, (std::vector<std::string>{"a", "-", "--echo"}));
}

TEST(ShellOptionsTest, UsageShowsEveryOption) {
  // The usage is made from the same table that parseOptions reads.
  const std::string& usage = usageText();
  EXPECT_TRUE(
      usage.starts_with("usage: korvo-shell [--module PATH] [--raw] [--echo] [--bail] "
                        "[--encoding NAME] [-init FILE] [FILE...]\n"))
      << usage;
  // The leading line end ties each piece to the start of a line, and the run of blanks fixes the
  // column: every description starts after 23 characters, and so does a continuation line.
  for (const char* line : {"\n  --module PATH        load", "\n  --bail               stop",
                           "\n  -init, --init FILE   run FILE", "\n  --help, -h           print",
                           "\n                       Windows-1251)\n"}) {
    EXPECT_NE(usage.find(line), std::string::npos) << line << "\n" << usage;
  }
}

TEST(ShellCommandWordsTest, OneTableForKindsCompletionAndHelp) {
  const std::vector<std::string> words = Shell::completionWords();
  // Words that take fields are offered with their opening parenthesis, so completion leaves the
  // cursor where the first field goes.
  for (const char* word :
       {"new", "getActivNumber", "getNewUnitNumber", "NET(", "MARKER(", "GETNET(", "GETMARKER(",
        "GETWAY(", "HELP", "HELP:new", ".help", ".import"}) {
    EXPECT_NE(std::find(words.begin(), words.end(), word), words.end()) << word;
  }
  for (const char* name : {"NET", "NET(", "GETWAY", "HELP:new", "HELP:", "new"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(findCommandWord(name), nullptr);
  }
  EXPECT_EQ(findCommandWord("net"), nullptr);
  EXPECT_EQ(findCommandWord("GETNET(")->answer, AnswerKind::kLines);
  for (const char* name : {"net", "Net(", "getactivnumber", "help:new", "Getway"}) {
    SCOPED_TRACE(name);
    const CommandWord* entry = findCommandWordAnyCase(name);
    ASSERT_NE(entry, nullptr);
    // The name may go on with a parenthesis that the table's word lacks, so only as many letters
    // as the word has are compared.
    EXPECT_TRUE(sameLetters(entry->word, std::string_view(name).substr(0, entry->word.size())));
  }
  // Ignoring case doesn't loosen the length: a letter too many still finds nothing.
  EXPECT_EQ(findCommandWordAnyCase("nets"), nullptr);
}

TEST(ShellCommandWordsTest, FileNamesCompleteAfterTheCommandsThatTakeAFile) {
  const std::vector<std::string> commands = Shell::fileCommands();
  for (const char* name : {".read", ".open", ".import", ".save", ".dump", ".dot", ".svg"}) {
    EXPECT_NE(std::find(commands.begin(), commands.end(), name), commands.end()) << name;
  }
  // Both loops are needed, since a list of all dot commands would pass the first one. The argument
  // of .send is a command's text and not a file.
  for (const char* name : {".help", ".quit", ".send", ".timer", ".stats"}) {
    EXPECT_EQ(std::find(commands.begin(), commands.end(), name), commands.end()) << name;
  }
}

TEST(WindowsCommandLineTest, QuotesAsTheRuntimeSplits) {
  struct Case {
    std::vector<std::string> arguments;
    const char* line;
  } cases[] = {
      {{"dot", "-Tsvg", "-oout.svg"}, "dot -Tsvg -oout.svg"},
      {{"dot", "-oa b.svg"}, "dot \"-oa b.svg\""},
      {{"dot", ""}, "dot \"\""},
      {{"dot", "a\"b"}, "dot \"a\\\"b\""},
      {{"dot", "C:\\x\\y"}, "dot C:\\x\\y"},
      {{"dot", "C:\\a b\\"}, "dot \"C:\\a b\\\\\""},
      {{"dot", "a\\\"b"}, "dot \"a\\\\\\\"b\""},
      {{"dot", "x & del y"}, "dot \"x & del y\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(platform::windowsCommandLine(c.arguments), c.line);
  }
}

}  // namespace
}  // namespace korvo::shell
