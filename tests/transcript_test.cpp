// Replays every transcript case against a fresh registry.
#include <gtest/gtest.h>

#include "test_support.h"
#include "transcript.h"

namespace korvo {
namespace {

class TranscriptTest : public ::testing::TestWithParam<testing::TranscriptCase> {};

TEST_P(TranscriptTest, Replays) {
  // Built anew for each case, so no graph or unread answer carries over into the next one.
  testing::Session session;
  testing::replayTranscript(
      GetParam(), [&](const char* text) { sendCommand(session.registry, text); },
      [&] { return std::string(session.registry.recvString()); });
}

// The cases are loaded while GoogleTest registers its tests, so a transcript file added to the
// directory needs no change here.
INSTANTIATE_TEST_SUITE_P(Transcripts, TranscriptTest,
                         ::testing::ValuesIn(testing::loadAllTranscripts()),
                         testing::TranscriptCaseName());

}  // namespace
}  // namespace korvo
