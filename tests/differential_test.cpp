// The reference model against the golden transcripts, and the module against
// the model: every transcript case, every fuzzer seed (fuzz/seeds/) and every
// input the fuzzer ever found a fault with (tests/fuzz_regressions/) is
// replayed through the differential run that the fuzzer uses.
#include "differential_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "channel_reference.h"
#include "transcript.h"

namespace korvo {
namespace {

using testing::ScriptStep;

// The model alone reproduces every golden answer.
class ReferenceTranscriptTest : public ::testing::TestWithParam<testing::TranscriptCase> {};

// The model is reached through the two lambdas alone: one carries each command text in, the other
// hands each answer back. The module's registry takes no part here, so a failure in this suite
// points at the model or the transcript.
TEST_P(ReferenceTranscriptTest, Replays) {
  testing::ReferenceChannel model;
  testing::replayTranscript(
      GetParam(), [&](const char* text) { model.send(text); }, [&] { return model.recv(); });
}

INSTANTIATE_TEST_SUITE_P(Transcripts, ReferenceTranscriptTest,
                         ::testing::ValuesIn(testing::loadAllTranscripts()),
                         testing::TranscriptCaseName());

// Rewrites a transcript as script steps for findDifference. Nothing from a receive step is carried
// over: the differential run compares the module with the model, while the golden answers are held
// against the model by the suite above. Each receive becomes its own step with a count of 1, and
// runs of them are not merged.
std::vector<ScriptStep> transcriptSteps(const testing::TranscriptCase& testCase) {
  std::vector<ScriptStep> steps;
  for (const testing::TranscriptStep& step : testCase.steps) {
    if (step.kind == testing::TranscriptStep::Kind::kSend) {
      steps.push_back({ScriptStep::Kind::kSend, step.text, 1});
    } else {
      steps.push_back({ScriptStep::Kind::kRecv, "", 1});
    }
  }
  return steps;
}

class DifferentialTranscriptTest : public ::testing::TestWithParam<testing::TranscriptCase> {};

TEST_P(DifferentialTranscriptTest, ModuleAgreesWithModel) {
  // An empty optional means both sides agreed throughout, so the test expects it to convert to
  // false. A failure prints the description of the first difference.
  auto difference = testing::findDifference(transcriptSteps(GetParam()));
  EXPECT_FALSE(difference) << difference.value_or("");
}

INSTANTIATE_TEST_SUITE_P(Transcripts, DifferentialTranscriptTest,
                         ::testing::ValuesIn(testing::loadAllTranscripts()),
                         testing::TranscriptCaseName());

// A stored fuzzer input: a seed or a regression case.
struct ScriptFile {
  std::string name;
  // Kept beside the name because the name loses the extension and cannot be turned back into a
  // file to open.
  std::string path;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of ScriptFile.
// Without it gtest would print the parameter as raw bytes.
void PrintTo(const ScriptFile& file, std::ostream* os) { *os << file.name; }

// Gathers the stored inputs of both directories as test parameters. It runs while gtest registers
// the tests, before any test body, so a new file becomes a new test case without a change to the
// code.
std::vector<ScriptFile> scriptFiles() {
  std::vector<ScriptFile> files;
  for (const auto& [prefix, dir] :
       {std::pair<std::string, std::string>{"seed", KORVO_FUZZ_SEED_DIR},
        {"regression", KORVO_FUZZ_REGRESSION_DIR}}) {
    // A missing directory gives no cases. The check has to come first, because constructing a
    // directory_iterator on a missing path throws.
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (!entry.is_regular_file() || entry.path().filename().string().front() == '.' ||
          entry.path().filename() == "README.md") {
        continue;
      }
      // The prefix keeps a seed and a regression of the same stem apart. Within one directory the
      // stems must differ, and must still differ once ScriptFileName has replaced characters,
      // since gtest aborts on a duplicate test name: "a-b" and "a_b" would both become "seed_a_b".
      files.push_back({prefix + "_" + entry.path().stem().string(), entry.path().string()});
    }
  }
  // Directory iteration has no specified order, so sorting keeps the test order the same between
  // runs and machines.
  std::sort(files.begin(), files.end(),
            [](const ScriptFile& a, const ScriptFile& b) { return a.name < b.name; });
  return files;
}

// gtest accepts just ASCII letters, digits and "_" in a parameter name, so any other byte becomes
// "_": "seed_way-2" is shown as "seed_way_2". The explicit ranges keep the result independent of
// the locale.
struct ScriptFileName {
  std::string operator()(const ::testing::TestParamInfo<ScriptFile>& info) const {
    std::string name;
    for (char c : info.param.name) {
      bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      name.push_back(plain ? c : '_');
    }
    return name;
  }
};

class FuzzInputTest : public ::testing::TestWithParam<ScriptFile> {};

TEST_P(FuzzInputTest, ModuleAgreesWithModel) {
  // Binary mode keeps every byte as stored. Text mode may translate line ends on some platforms,
  // and the script format gives "\n" and the zero byte their own meaning.
  std::ifstream in(GetParam().path, std::ios::binary);
  ASSERT_TRUE(in) << GetParam().path;
  std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto difference = testing::findDifference(testing::readScript(input));
  EXPECT_FALSE(difference) << GetParam().path << ": " << difference.value_or("");
}

INSTANTIATE_TEST_SUITE_P(Stored, FuzzInputTest, ::testing::ValuesIn(scriptFiles()),
                         ScriptFileName());

TEST(ScriptFormatTest, StepsAndLineBreaks) {
  const char text[] = "new\n\nNET(1,-,a\0b,-,2)\n<<<\n<\nHELP";
  // The explicit length keeps the zero byte inside the label and drops the literal's own
  // terminator. Built from the pointer alone, the string would end after "NET(1,-,a".
  std::string input(text, sizeof text - 1);
  std::vector<ScriptStep> steps = testing::readScript(input);
  // The six lines give six steps. The empty second line is a command of its own, and the
  // neighbouring lines "<<<" and "<" stay two steps with counts 3 and 1 and are not joined into
  // one of 4.
  ASSERT_EQ(steps.size(), 6u);
  EXPECT_EQ(steps[0].text, "new");
  EXPECT_EQ(steps[1].kind, ScriptStep::Kind::kSend);
  EXPECT_EQ(steps[1].text, "");
  EXPECT_EQ(steps[2].text, "NET(1,-,a\nb,-,2)");
  EXPECT_EQ(steps[3].kind, ScriptStep::Kind::kRecv);
  EXPECT_EQ(steps[3].count, 3u);
  EXPECT_EQ(steps[4].count, 1u);
  EXPECT_EQ(steps[5].text, "HELP");
  EXPECT_EQ(testing::readScript(testing::writeScript(steps)).size(), steps.size());
  // Input without any bytes has no steps at all, unlike an empty line between two others, which is
  // an empty command.
  EXPECT_TRUE(testing::readScript("").empty());
}

}  // namespace
}  // namespace korvo
