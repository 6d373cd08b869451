// Differential runs: a stream of command texts and RecvString calls carried
// out on the module's code and on the plain reference model side by side,
// compared after every step. Shared by the fuzzer (fuzz/korvo_fuzzer.cpp),
// the replay of its findings (tests/fuzz_regressions/) and the tests.
//
// Script format (what the fuzzer's inputs are read as): lines separated by
// "\n". A line that begins with "<" stands for one RecvString call per byte
// of the line. Any other line, the empty one included, is one command text;
// a zero byte inside it stands for "\n", so that every command text (which
// never holds a zero byte) can be written.
//
//   new
//   NET(1,-,e,>,2)
//   GETNET(,,,,)
//   <<
//
// The module's side is a fresh GraphRegistry driven through sendCommand and
// recvString, exactly as the two exports drive the process-wide one.
// Compared after every step: the reply, the pending texts, the active graph
// number and whether a graph stands behind it; after every RecvString the
// text returned; before every "new" and at the end the active graph's
// elements. Every GETWAY answer is also checked against literalFindWay on
// the module's own graph. GETWAY on a graph that names a negative unit is
// judged by neither oracle (both take units to be 0 or greater); the
// model then takes the module's reply.
#ifndef KORVO_TESTS_DIFFERENTIAL_RUN_H_
#define KORVO_TESTS_DIFFERENTIAL_RUN_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "channel_reference.h"
#include "registry/graph_registry.h"

namespace korvo::testing {

struct ScriptStep {
  enum class Kind { kSend, kRecv } kind;
  std::string text;       // kSend: the command text
  std::size_t count = 1;  // kRecv: how many RecvString calls
};

// Reads `input` in the script format above.
std::vector<ScriptStep> readScript(std::string_view input);

// Writes `steps` in the script format (the inverse of readScript for
// commands that do not begin with "<").
std::string writeScript(const std::vector<ScriptStep>& steps);

// What a host sees of `registry` against `model`: the reply, the pending
// texts, the active graph number and whether a graph stands behind it.
// Returns the first difference, described, or none.
std::optional<std::string> compareState(const GraphRegistry& registry,
                                        const ReferenceChannel& model);

// The active graph's elements against the model's, when both have an active
// graph (compareState checks that they agree on having one).
std::optional<std::string> compareActiveGraph(const GraphRegistry& registry,
                                              const ReferenceChannel& model);

// Carries out `steps` on a fresh registry and on the model. Returns a
// description of the first difference, or none when they agree throughout.
std::optional<std::string> findDifference(const std::vector<ScriptStep>& steps);

// `text` with every byte outside printable ASCII written as \xHH, for
// messages; long texts are cut with their length noted.
std::string printable(std::string_view text);

}  // namespace korvo::testing

#endif  // KORVO_TESTS_DIFFERENTIAL_RUN_H_
