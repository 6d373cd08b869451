// Transcripts: command texts and the exact RecvString answers expected after
// them, kept as data files in tests/transcripts/ and replayed against a fresh
// registry or a freshly loaded module.
//
// File format, one line each:
//   === NAME      starts a case (each case starts from a fresh module)
//   > TEXT        send TEXT (">" alone sends the empty command)
//   < TEXT        RecvString must return TEXT ("<" alone: the empty text)
//   # ...         comment; blank lines are ignored
// Lines are bytes, taken as they stand (no escapes, no trimming but the
// line end).
#ifndef KORVO_TESTS_TRANSCRIPT_H_
#define KORVO_TESTS_TRANSCRIPT_H_

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace korvo::testing {

struct TranscriptStep {
  enum class Kind { kSend, kExpect } kind;
  std::string text;
  int line;  // in the file, for messages
};

struct TranscriptCase {
  std::string name;  // "file/case"
  std::vector<TranscriptStep> steps;
};

// Shows a case by its name in test listings.
inline void PrintTo(const TranscriptCase& testCase, std::ostream* os) { *os << testCase.name; }

// Parses one transcript file's text; `file` names its cases.
std::vector<TranscriptCase> parseTranscript(const std::string& file, std::istream& in);

// Every case of every *.txt file in KORVO_TRANSCRIPT_DIR, sorted by name.
std::vector<TranscriptCase> loadAllTranscripts();

// Replays `testCase` through `send` and `recv`, reporting every mismatch as
// a GoogleTest failure with the file line.
void replayTranscript(const TranscriptCase& testCase, const std::function<void(const char*)>& send,
                      const std::function<std::string()>& recv);

// Names a parameterised case after its transcript case, for GoogleTest.
struct TranscriptCaseName {
  template <typename ParamInfo>
  std::string operator()(const ParamInfo& info) const {
    std::string name;
    for (char c : info.param.name) {
      bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      name.push_back(plain ? c : '_');
    }
    return name;
  }
};

}  // namespace korvo::testing

#endif  // KORVO_TESTS_TRANSCRIPT_H_
