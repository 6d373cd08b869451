// A host linked against korvo.dll at build time, through one of its import
// libraries (built twice: libkorvo.dll.a and the MSVC-style korvo.lib), so
// that the Windows loader binds SendString and RecvString when it starts the
// program. Exits 0 when a short session gives the expected answers.
#include <cstdio>
#include <cstring>

#include "korvo/korvo.h"

namespace {

struct Exchange {
  const char* command;  // nullptr: only read
  const char* answer;   // nullptr: no answer to read
};

// The help answer is Windows-1251 bytes.
constexpr Exchange kSession[] = {
    {nullptr, ""},
    {"HELP", "FUNCTIONS:new"},
    {"HELP:new", "new - \xD1\xEE\xE7\xE4\xE0\xF2\xFC \xED\xEE\xE2\xFB\xE9 Korvo."},
    {"new", nullptr},
    {"NET(1,-,road,>,2)", nullptr},
    {"GETNET(1,,,,)", "1"},
    {nullptr, "-,\"road\",>,2"},
    {"getActivNumber", "1"},
};

}  // namespace

int main() {
  int failures = 0;
  for (const Exchange& step : kSession) {
    if (step.command != nullptr) SendString(step.command);
    if (step.answer == nullptr) continue;
    const char* answer = RecvString();
    if (answer == nullptr || std::strcmp(answer, step.answer) != 0) {
      std::printf("after '%s': got '%s', want '%s'\n", step.command ? step.command : "",
                  answer ? answer : "(null)", step.answer);
      ++failures;
    }
  }
  std::printf("%s\n",
              failures == 0 ? "import host: all answers as expected" : "import host: FAILED");
  return failures == 0 ? 0 : 1;
}
