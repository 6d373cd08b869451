// The shell's command checker against the module itself: for a table of
// commands, what the checker predicts (taken, read surprisingly, ignored)
// must be what the module does. The checker is written from the command
// language's description, not from the module's code, so the two can drift;
// this table is what holds them together.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/module_loader.h"
#include "shell/command_check.h"
#include "shell/graph_snapshot.h"
#include "shell/module_session.h"

namespace korvo::shell {
namespace {

// One row of the table: a command and the verdict the checker must give it, which the module's
// behaviour is then held against.
struct Case {
  const char* command;
  Verdict verdict;
};

// Verdicts are compared by name, so that a failed row prints words instead of enum numbers. The
// "?" is reached only by a value outside the three enumerators.
const char* verdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::kTaken:
      return "taken";
    case Verdict::kSurprising:
      return "surprising";
    case Verdict::kIgnored:
      return "ignored";
  }
  return "?";
}

class CommandCheckTest : public ::testing::Test {
 protected:
  // A failed ASSERT here ends SetUp, and gtest then skips the test body, so the tests may use
  // session_ without asking whether it is set. gtest builds a new fixture for each test, so the
  // load is done anew each time.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(module_.load(platform::ModuleLoader::defaultModulePath(), &error)) << error;
    session_.emplace(module_);
  }

  // A fresh graph with a link 1 -> 2 and markers A on 1, B on 2.
  void freshGraph() {
    // The order matters: "new" must come first, because without an active graph the link and the
    // markers would be ignored.
    for (const char* command :
         {"new", "NET(1,-,road,>,2)", "MARKER(1,-,m,-,A)", "MARKER(2,-,m,-,B)"}) {
      session_->execute(command, true);
    }
  }

  GraphSnapshot snapshot() {
    GraphSnapshot graph;
    std::string error;
    // This is EXPECT and not ASSERT because gtest's fatal checks can't be used in a function that
    // returns a value. After a failed read the graph is returned as far as it was filled.
    EXPECT_TRUE(readActiveGraph(*session_, &graph, &error)) << error;
    return graph;
  }

  // Sends `command` to a fresh graph and tells what the module did with it.
  Verdict observe(const std::string& command, const CommandCheck& check) {
    // Each command gets its own graph, so the counts before it start at one link and two markers
    // and nothing from an earlier row can be taken for its effect.
    freshGraph();
    const GraphSnapshot before = snapshot();
    const Answer answer = session_->execute(command, true);
    const GraphSnapshot after = snapshot();
    // Links and markers are summed because either kind of element shows that a command took
    // effect. A repeated element counts as well: the module keeps equal links as separate ones, as
    // the stop test below relies on.
    const bool added =
        after.links.size() + after.markers.size() > before.links.size() + before.markers.size();
    switch (answer.kind) {
      case AnswerKind::kUnrecognised:
        // Counting elements would not plainly show that a command had started another graph, so
        // the graph's number is compared too.
        EXPECT_EQ(after.graphNumber, before.graphNumber);
        return added ? Verdict::kTaken : Verdict::kIgnored;
      case AnswerKind::kNone:
        // Commands of this kind give no answer, so growth of the graph is the only sign that one
        // was taken.
        if (!added) return Verdict::kIgnored;
        // The module can't say that it read something oddly, so the checker's message is held
        // against the new element. For NET(x,-,a,-,y) the message says that both units are read as
        // 0, and the link added must then have 0 at both ends.
        if (check.verdict == Verdict::kSurprising) expectReadAs(check.message, after);
        return check.verdict;
      default:
        // A query adds nothing to the graph, so here the sign is whether an answer came.
        return answer.answered ? check.verdict : Verdict::kIgnored;
    }
  }

  // "the second unit 'y' ... is read as 0": the element added has that.
  static void expectReadAs(const std::string& message, const GraphSnapshot& after) {
    // A message that names no reading gives an empty list, and then nothing is compared. The plain
    // "unit" belongs to a marker, while the first and second unit belong to a link.
    for (const auto& [field, value] : readings(message)) {
      if (field == "unit") {
        // back() on an empty vector is undefined, so this must stop the function before the next
        // line. The last record of the snapshot is taken as the one just added.
        ASSERT_FALSE(after.markers.empty());
        EXPECT_EQ(after.markers.back().unit, value) << message;
      } else {
        ASSERT_FALSE(after.links.empty());
        const LinkRecord& link = after.links.back();
        EXPECT_EQ(field == "first unit" ? link.firstUnit : link.secondUnit, value) << message;
      }
    }
  }

  // Every "the FIELD '...' is ... read as N" in `message`, as (FIELD, N).
  // (Taken apart by hand: <regex> draws false warnings from g++ 12 at -O1.)
  static std::vector<std::pair<std::string_view, std::int32_t>> readings(
      const std::string& message) {
    // The views put in the result point at these literals and not into the message, so they stay
    // valid after the message is gone.
    static constexpr std::string_view kFields[] = {"first unit", "second unit", "unit"};
    std::vector<std::pair<std::string_view, std::int32_t>> found;
    // The search goes on one character after each hit, so a "the " that no field name follows is
    // passed over without ending the loop.
    for (std::size_t at = message.find("the "); at != std::string::npos;
         at = message.find("the ", at + 1)) {
      const std::string_view rest = std::string_view(message).substr(at + 4);
      for (const std::string_view field : kFields) {
        // The name must be followed directly by a blank and an opening quote. This keeps out a
        // field that is only mentioned in passing, without its text.
        if (!rest.starts_with(field) || !rest.substr(field.size()).starts_with(" '")) continue;
        // The search starts just past the opening quote: for "unit 'q'" that is index 6, four for
        // the name and two for the blank and the quote.
        const std::size_t close = rest.find('\'', field.size() + 2);
        // If no closing quote was found, close is npos and this search fails as well. A field
        // without a reading, such as one that "matches any unit", has no number to collect.
        const std::size_t readAs = rest.find(" read as ", close);
        if (close == std::string_view::npos || readAs == std::string_view::npos) break;
        // " read as " is nine characters long. stoi stops at the first character that is no digit,
        // so in "read as 0; the second unit" it takes the 0 and leaves the rest.
        found.emplace_back(field, std::stoi(std::string(rest.substr(readAs + 9))));
        break;
      }
    }
    return found;
  }

  // The session is built from the module and declared after it, so it is destroyed first. It is
  // optional because it can be made only once the load has succeeded.
  platform::ModuleLoader module_;
  std::optional<ModuleSession> session_;
};

TEST_F(CommandCheckTest, PredictsWhatTheModuleDoes) {
  // Without an active graph first: the module is fresh.
  {
    // The false tells the checker that no graph is active. This block must stay ahead of the first
    // observe(), which creates a graph.
    const CommandCheck net = checkCommand("NET(1,-,a,>,2)", false);
    EXPECT_EQ(net.verdict, Verdict::kIgnored);
    EXPECT_NE(net.message.find(kNoActiveGraph), std::string::npos) << net.message;
    const CommandCheck query = checkCommand("GETNET(,,,,)", false);
    EXPECT_EQ(query.verdict, Verdict::kSurprising);
    // Without a graph a well-formed query is still answered, with a count of 0 and no lines, which
    // is why its verdict is surprising and not ignored. With one comma too few, as below, it gets
    // no answer at all.
    const Answer answer = session_->execute("GETNET(,,,,)", true);
    ASSERT_TRUE(answer.answered);
    EXPECT_EQ(answer.texts, std::vector<std::string>{"0"});
    EXPECT_EQ(checkCommand("GETNET(,,,)", false).verdict, Verdict::kIgnored);
    EXPECT_FALSE(session_->execute("GETNET(,,,)", true).answered);
  }
  // Many rows differ from a neighbour in one detail. The character after a command word is skipped
  // whatever it is, so NETx5 reads like NET(5. GETMARKER(,,,, is taken without its closing
  // parenthesis, but GETNET(,,,, is not. In a query -1 is surprising, while -0 is simply 0. Words
  // such as "new" and HELP must match to the last character, so a blank after them makes the
  // module ignore them.
  const Case cases[] = {
      {"NET(1,<,\"road\",>,2)", Verdict::kTaken},
      {"NET( 7 ,-,a,-, 8 )", Verdict::kTaken},
      {"NETx5,-,a,-,6", Verdict::kTaken},
      {"NET(1,-,a,-,2)xyz", Verdict::kTaken},
      {"NET(1,-,\"a,b\",-,2)", Verdict::kTaken},
      {"NET(1,<,\"a\">,2)", Verdict::kTaken},
      {"NET(x,-,a,-,y)", Verdict::kSurprising},
      {"NET(,-,a,-,2)", Verdict::kSurprising},
      {"NET(1,-,a,-,", Verdict::kSurprising},
      {"NET(1,<,\"a\" ,>,2)", Verdict::kSurprising},
      {"NET(99999999999,-,a,-,2)", Verdict::kSurprising},
      {"NET(1,-,a,-,-99999999999)", Verdict::kSurprising},
      {"NET(1,-,a,-)", Verdict::kIgnored},
      {"NET(1,-,a", Verdict::kIgnored},
      {"NET(1,-,\"a\"", Verdict::kIgnored},
      {"NET(1,-,\"a", Verdict::kIgnored},
      {"NET(1,-,\"a\\", Verdict::kIgnored},
      {"NET(1-2)", Verdict::kIgnored},
      {"NET", Verdict::kIgnored},
      {"NETWORK", Verdict::kIgnored},
      {"MARKER(5,-,colour,-,red)", Verdict::kTaken},
      {"MARKER(5,-,colour,-,a,b)", Verdict::kTaken},
      {"MARKER(5,-,colour,-,\"red\"", Verdict::kTaken},
      {"MARKER(5,-,colour,-,red)tail", Verdict::kTaken},
      {"MARKER(,-,a,-,b)", Verdict::kSurprising},
      {"MARKER(q,-,a,-,b)", Verdict::kSurprising},
      {"MARKER(5,-,colour,-,red", Verdict::kIgnored},
      {"MARKER(5,-,colour,-,\"red", Verdict::kIgnored},
      {"MARKER(5,-,colour)", Verdict::kIgnored},
      {"MARKER(5)", Verdict::kIgnored},
      {"MARKER", Verdict::kIgnored},
      {"GETNET(,,,,)", Verdict::kTaken},
      {"GETNET(2,-,\"road\">,)", Verdict::kTaken},
      {"GETNET(-1,,,,)", Verdict::kSurprising},
      {"GETNET(-0,,,,)", Verdict::kTaken},
      {"GETNET(,,,,-7)", Verdict::kSurprising},
      {"GETMARKER(-3,,,,)", Verdict::kSurprising},
      {"GETNET(x,,,,)", Verdict::kSurprising},
      {"GETNET(,,,,y)", Verdict::kSurprising},
      {"GETNET(99999999999,,,,)", Verdict::kSurprising},
      {"GETNET(,,,)", Verdict::kIgnored},
      {"GETNET(,,,,", Verdict::kIgnored},
      {"GETNET(1,-)", Verdict::kIgnored},
      {"GETNET(,,\"road,,)", Verdict::kIgnored},
      {"GETNET(,,road", Verdict::kIgnored},
      {"GETNET", Verdict::kIgnored},
      {"GETMARKER(,,,,", Verdict::kTaken},
      {"GETMARKER(,,,,\"A\"", Verdict::kTaken},
      {"GETMARKER(,,,,A)", Verdict::kTaken},
      {"GETMARKER(x,,,,)", Verdict::kSurprising},
      {"GETMARKER(,,,", Verdict::kIgnored},
      {"GETMARKER(,,,,A", Verdict::kIgnored},
      {"GETMARKER(,,\"m", Verdict::kIgnored},
      {"GETMARKER", Verdict::kIgnored},
      {"GETWAY(A,B)", Verdict::kTaken},
      {"GETWAY(\"A\";B)", Verdict::kTaken},
      {"GETWAY(A,\"B\"", Verdict::kTaken},
      {"GETWAYxA,B)", Verdict::kTaken},
      {"GETWAY(\"A\"", Verdict::kIgnored},
      {"GETWAY(A,B", Verdict::kIgnored},
      {"GETWAY(\"A", Verdict::kIgnored},
      {"GETWAY", Verdict::kIgnored},
      {"HELP", Verdict::kTaken},
      {"", Verdict::kTaken},
      {"HELP:new", Verdict::kTaken},
      {"HELP:NET", Verdict::kIgnored},
      {"HELP:", Verdict::kIgnored},
      {"HELP:new ", Verdict::kIgnored},
      {"getActivNumber", Verdict::kTaken},
      {"getNewUnitNumber", Verdict::kTaken},
      {"help", Verdict::kIgnored},
      {"HELP ", Verdict::kIgnored},
      {" new", Verdict::kIgnored},
      {"new ", Verdict::kIgnored},
      {"New", Verdict::kIgnored},
      {"net(1,-,a,>,2)", Verdict::kIgnored},
      {" NET(1,-,a,>,2)", Verdict::kIgnored},
      {"getactivnumber", Verdict::kIgnored},
      {"GETWA(A,B)", Verdict::kIgnored},
  };
  for (const Case& c : cases) {
    // The trace names the command in failures raised inside observe() and expectReadAs() as well,
    // which don't print it themselves.
    SCOPED_TRACE(c.command);
    const CommandCheck check = checkCommand(c.command, true);
    EXPECT_STREQ(verdictName(check.verdict), verdictName(c.verdict)) << check.message;
    // A message goes with every verdict except taken: the checker must explain what it objects to
    // and stay silent otherwise.
    EXPECT_EQ(check.message.empty(), check.verdict == Verdict::kTaken) << check.message;
    // The line above holds the checker to the table, this one holds the module to the checker.
    EXPECT_STREQ(verdictName(observe(c.command, check)), verdictName(check.verdict))
        << "the checker and the module disagree: " << check.message;
  }
}

// A query whose reading the stop check (Ctrl-C in the shell) cuts short
// keeps only its count, and leaves none of its lines pending to overwrite
// the next command's answer.
using ModuleSessionStopTest = CommandCheckTest;

// The stop checks are plain functions without state of their own, so the count lives here. The
// test sets it to 0 before it installs the check.
int gStopChecks = 0;
bool stopAtSecondCheck() { return ++gStopChecks >= 2; }
bool stopAtOnce() { return true; }

TEST_F(ModuleSessionStopTest, StoppedQueryLeavesNothingPending) {
  freshGraph();
  // With the link from freshGraph this makes 5001, enough that the reading is still under way when
  // the stop check is asked a second time.
  for (int i = 0; i < 5000; ++i) session_->execute("NET(3,-,x,>,4)", true);
  gStopChecks = 0;
  session_->setStopCheck(&stopAtSecondCheck);
  const Answer stopped = session_->execute("GETNET(,,,,)", true);
  EXPECT_TRUE(stopped.answered);
  EXPECT_TRUE(stopped.stopped);
  // The count still tells how many lines the query had, though none of them is kept: texts holds
  // only the count itself.
  EXPECT_EQ(stopped.lines, 5001u);
  ASSERT_EQ(stopped.texts.size(), 1u);
  EXPECT_EQ(stopped.texts[0], "5001");
  EXPECT_EQ(gStopChecks, 2);  // asked before the first line and after a block
  // A line left over from the stopped query would turn up here in place of the graph's number,
  // which is 1 because this module has made one graph.
  EXPECT_EQ(session_->execute("getActivNumber", true).texts, std::vector<std::string>{"1"});

  session_->setStopCheck(&stopAtOnce);
  GraphSnapshot graph;
  std::string error;
  // A stopped reading must be reported as a failure, so that a caller doesn't take part of a graph
  // for the whole.
  EXPECT_FALSE(readActiveGraph(*session_, &graph, &error));
  EXPECT_EQ(error, kGraphReadStopped);
  // A query without lines has nothing to stop.
  EXPECT_FALSE(session_->execute("GETNET(9,,,,)", true).stopped);

  session_->setStopCheck(nullptr);
  const Answer whole = session_->execute("GETNET(,,,,)", true);
  EXPECT_FALSE(whole.stopped);
  // The count comes first and 5001 lines follow, which makes 5002 texts. The last line is the link
  // made first, whereas in a snapshot expectReadAs() takes the last record as the newest.
  EXPECT_EQ(whole.texts.size(), 5002u);
  EXPECT_EQ(whole.texts.back(), "1,-,\"road\",>,2");
}

TEST(CommandCheckMessageTest, NamesTheFieldAndTheNearestWord) {
  // Each message is searched for as a part of the whole, so a row gives only the wording it is
  // about. In GETNETS the S is the skipped character after GETNET, so the parenthesis becomes the
  // text of the first unit.
  struct {
    const char* command;
    const char* message;
  } cases[] = {
      {"net(1,-,a,>,2)",
       "the module ignores this: 'net' is not a command word (did you mean NET?)"},
      {"GETNT(,,,,)", "(did you mean GETNET?)"},
      {"GETNETS(,,,,)", "the first unit '(' is not a number, so it matches any unit"},
      {"getActivNum", "(did you mean getActivNumber?)"},
      {" new",
       "the module ignores this: a command must not begin with a blank (did you mean new?)"},
      {"new ", "nothing may follow new, not even a blank"},
      {"NET(1,-,a,-)",
       "no ',' after the second end field (NET(first unit, first end, label, "
       "second end, second unit))"},
      {"MARKER(1,-,m,-,A", "the value has no ')' after it"},
      {"NET(1,-,\"a,-,2)", "the quoted label is not closed"},
      {"GETWAY(A", "the start value has no ',' after it"},
      {"NET(x,-,a,>,y)",
       "the first unit 'x' is not a number and is read as 0; the second unit "
       "'y' is not a number and is read as 0"},
      {"NET(1,-,a,>,4294967296)",
       "the second unit '4294967296' is out of range and is read as "
       "2147483647"},
      {"GETNET(x,,,,)", "the first unit 'x' is not a number, so it matches any unit"},
      {"GETNET(-5,,,,)", "the first unit '-5' is negative, so it matches any unit"},
      {"GETMARKER( -1,,,,)", "the unit ' -1' is negative, so it matches any unit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const std::string message = checkCommand(c.command, true).message;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

TEST(CommandCheckMessageTest, SuggestsTheShellsCommandsForItsWords) {
  const std::string_view shellCommands[] = {".help", ".quit", ".read", ".exit"};
  // The names listed above are not all suggested as typed: "exit" leads to .quit although .exit is
  // in the list. Capitals, a trailing semicolon or a leading blank don't prevent a suggestion.
  struct {
    const char* command;
    const char* suggestion;
  } cases[] = {
      {"quit", "(did you mean .quit?)"},
      {"exit", "(did you mean .quit?)"},
      {"Exit;", "(did you mean .quit?)"},
      {" quit", "a command must not begin with a blank (did you mean .quit?)"},
      {"clear", "(new starts an empty graph; Ctrl-L clears the screen"},
      {"read big.korvo", "'read' is not a command word (did you mean .read?)"},
      {"READ x", "(did you mean .read?)"},
      // A module word that differs only in case comes before the shell's.
      {"help", "(did you mean HELP?)"},
      {"Net(1,-,a,>,2)", "(did you mean NET?)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const CommandCheck check = checkCommand(c.command, true, shellCommands);
    // The shell's names change only the hint. The module knows none of these words, so the verdict
    // stays ignored.
    EXPECT_EQ(check.verdict, Verdict::kIgnored);
    EXPECT_NE(check.message.find(c.suggestion), std::string::npos) << check.message;
  }
  // Only whole names count; without the shell's names none is known.
  EXPECT_EQ(checkCommand("rea x", true, shellCommands).message.find(".read"), std::string::npos);
  EXPECT_EQ(checkCommand("read x", true).message.find(".read"), std::string::npos);
}

}  // namespace
}  // namespace korvo::shell
