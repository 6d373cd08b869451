/*
 * Turns transcript text into cases of ordered steps and plays them back through two callbacks. The
 * parser reads each line once and adds its step to the newest case. The loader runs the parser
 * over a directory and sorts the cases, and the replay sends or compares step by step.
 */
#include "transcript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <istream>

namespace korvo::testing {

std::vector<TranscriptCase> parseTranscript(const std::string& file, std::istream& in) {
  std::vector<TranscriptCase> cases;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Files are opened in binary, so a CRLF line still ends in '\r' here; left in, it would become
    // part of the text sent or expected.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("=== ", 0) == 0) {
      cases.push_back({file + "/" + line.substr(4), {}});
      continue;
    }
    // Steps ahead of the first "=== " line get a case of their own, "file/start".
    if (cases.empty()) cases.push_back({file + "/start", {}});
    auto kind = line[0] == '>' ? TranscriptStep::Kind::kSend : TranscriptStep::Kind::kExpect;
    if ((line[0] != '>' && line[0] != '<') || (line.size() > 1 && line[1] != ' ')) {
      ADD_FAILURE() << file << ":" << number << ": unreadable transcript line: " << line;
      continue;
    }
    // "> new" gives "new", while ">" or "> " gives the empty text.
    cases.back().steps.push_back({kind, line.size() > 2 ? line.substr(2) : "", number});
  }
  return cases;
}

std::vector<TranscriptCase> loadAllTranscripts() {
  std::vector<TranscriptCase> all;
  for (const auto& entry : std::filesystem::directory_iterator(KORVO_TRANSCRIPT_DIR)) {
    if (entry.path().extension() != ".txt") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    auto cases = parseTranscript(entry.path().stem().string(), in);
    all.insert(all.end(), cases.begin(), cases.end());
  }
  // Directory order is unspecified; sorting keeps the test order the same everywhere.
  std::sort(all.begin(), all.end(),
            [](const TranscriptCase& a, const TranscriptCase& b) { return a.name < b.name; });
  return all;
}

void replayTranscript(const TranscriptCase& testCase, const std::function<void(const char*)>& send,
                      const std::function<std::string()>& recv) {
  for (const TranscriptStep& step : testCase.steps) {
    if (step.kind == TranscriptStep::Kind::kSend) {
      send(step.text.c_str());
    } else {
      EXPECT_EQ(recv(), step.text) << testCase.name << " (line " << step.line << ")";
    }
  }
}

}  // namespace korvo::testing
