// The built module through its real exports, loaded by path like a host
// does: names, calling convention, and a fresh state at every load.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/module_loader.h"
#include "transcript.h"

namespace korvo {
namespace {

// A variable that is set wins over the built-in path even when its value is empty, since only null
// falls back.
std::string modulePath() {
  const char* override = std::getenv("KORVO_MODULE");
  return override != nullptr ? override : KORVO_MODULE_PATH;
}

class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override { load(); }
  // ASSERT_TRUE returns from load() alone. When that happens within SetUp, GoogleTest does not run
  // the test body.
  void load() {
    std::string error;
    ASSERT_TRUE(module_.load(modulePath(), &error)) << error;
  }
  // The export is asked for at every call, so no function pointer is kept across the unload in
  // ReloadStartsFromLoadState.
  void send(const char* text) { module_.sendString()(text); }
  std::string recv() { return module_.recvString()(); }

  platform::ModuleLoader module_;
};

TEST_F(ModuleTest, FreshLoadAnswersEmptyText) {
  const char* reply = module_.recvString()();
  ASSERT_NE(reply, nullptr);
  EXPECT_STREQ(reply, "");
  // This compares addresses, not characters: a repeated call must return the very same pointer.
  EXPECT_EQ(module_.recvString()(), reply);
}

TEST_F(ModuleTest, NullCommandIsHarmless) {
  send("HELP");
  send(nullptr);
  EXPECT_EQ(recv(), "FUNCTIONS:new");
}

TEST_F(ModuleTest, CommandIsCopied) {
  char buffer[32];
  std::strcpy(buffer, "new");
  send(buffer);
  std::strcpy(buffer, "NET(1,-,a,-,2)");
  send(buffer);
  // Overwrites the last command before anything is read back, so the answer below can come only
  // from the module's own copy. The final byte is kept for the terminator.
  std::memset(buffer, 'x', sizeof buffer - 1);
  buffer[sizeof buffer - 1] = '\0';
  send("GETNET(,,,,)");
  EXPECT_EQ(recv(), "1");
  EXPECT_EQ(recv(), "1,-,\"a\",-,2");
}

TEST_F(ModuleTest, ReloadStartsFromLoadState) {
  send("new");
  send("new");
  send("NET(1,-,a,-,2)");
  send("getActivNumber");
  EXPECT_EQ(recv(), "2");
  module_.unload();
  load();
  // Two graphs existed before the unload. Afterwards the reply is empty, the active number is 0
  // rather than 2, and the first "new" holds no link.
  EXPECT_EQ(recv(), "");
  send("getActivNumber");
  EXPECT_EQ(recv(), "0");
  send("new");
  send("GETNET(,,,,)");
  EXPECT_EQ(recv(), "0");
}

class ModuleTranscriptTest : public ::testing::TestWithParam<testing::TranscriptCase> {};

TEST_P(ModuleTranscriptTest, Replays) {
  platform::ModuleLoader module;  // loaded afresh for every case
  std::string error;
  ASSERT_TRUE(module.load(modulePath(), &error)) << error;
  testing::replayTranscript(
      GetParam(), [&](const char* text) { module.sendString()(text); },
      [&] { return std::string(module.recvString()()); });
}

INSTANTIATE_TEST_SUITE_P(Transcripts, ModuleTranscriptTest,
                         ::testing::ValuesIn(testing::loadAllTranscripts()),
                         testing::TranscriptCaseName());

}  // namespace
}  // namespace korvo
