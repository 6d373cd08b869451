/*
 * Replays a script of sends and receives on the module's GraphRegistry and on ReferenceChannel
 * side by side, and describes the first difference it meets. readScript turns text into steps,
 * findDifference feeds them to a fresh Run, and writeScript turns steps back into text. Replies,
 * pending texts and the active graph number are compared after each step, but the graph's contents
 * only before a "new" and at the end. A GETWAY answer is also checked against the literal search
 * on the module's own graph. A result of none means that no difference was found.
 */
#include "differential_run.h"

#include "interface/dispatcher.h"
#include "test_support.h"
#include "way_reference.h"

namespace korvo::testing {
namespace {

// Counted in input bytes: with \xNN escapes, 200 bytes can print as 800 characters.
constexpr std::size_t kShownBytes = 200;

std::string describeList(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i != 0) out += ", ";
    // Long lists keep their first 8 texts and the last, which recv takes first: 12 texts show
    // indices 0 to 7, "... 3 more ...", then index 11.
    if (i == 8 && texts.size() > 10) {
      out += "... " + std::to_string(texts.size() - 9) + " more ..., ";
      i = texts.size() - 1;
    }
    out += '"';
    out += printable(texts[i]);
    out += '"';
  }
  return out + "]";
}

// The reply that literalFindWay's result makes, given the reply before.
std::string expectedWayReply(const WaySearchResult& result, const std::string& before) {
  // A search without a start or goal leaves the reply untouched, so the earlier reply is the
  // expected one.
  switch (result.outcome) {
    case WayOutcome::kNoStart:
    case WayOutcome::kNoGoal:
      return before;
    case WayOutcome::kNoWay:
      return "NOWAY";
    case WayOutcome::kFound:
      break;
  }
  std::string text;
  for (std::size_t i = 0; i < result.chain.size(); ++i) {
    if (i != 0) text += ",";
    text += std::to_string(result.chain[i]);
  }
  return text;
}

class Run {
 public:
  std::optional<std::string> step(std::size_t index, const ScriptStep& step) {
    where_ = "step " + std::to_string(index + 1);
    if (step.kind == ScriptStep::Kind::kRecv) {
      for (std::size_t i = 0; i < step.count; ++i) {
        const char* text = registry_.recvString();
        // Tested first, since a string_view cannot be made from a null pointer.
        if (text == nullptr) return fail("RecvString returned null");
        std::string expected = model_.recv();
        if (std::string_view(text) != expected) {
          return fail("RecvString returned \"" + printable(text) + "\", the model \"" +
                      printable(expected) + "\"");
        }
      }
      return compareState();
    }

    where_ += " (" + printable(step.text) + ")";
    // A "new" makes another graph active, and compareGraph sees only the active one, so the old
    // graph's contents are checked now.
    if (step.text == "new") {
      if (auto difference = compareGraph()) return difference;
    }
    // Copied before the send, because checkWay expects this reply again when the search finds no
    // start or goal.
    const std::string replyBefore = registry_.reply();
    sendCommand(registry_, step.text.c_str());
    const bool modelled = model_.wayIsModelled(step.text);
    model_.send(step.text);
    if (!modelled) {
      // The model takes over the module's reply, after its own send so that nothing overwrites it;
      // otherwise compareState could report a difference the model cannot judge.
      model_.setReply(registry_.reply());
    } else if (auto difference = checkWay(step.text, replyBefore)) {
      return difference;
    }
    return compareState();
  }

  std::optional<std::string> finish() {
    where_ = "at the end";
    return compareGraph();
  }

 private:
  std::optional<std::string> fail(const std::string& what) const { return where_ + ": " + what; }

  std::optional<std::string> compareState() const {
    // Qualified because the member of the same name hides the free function here.
    auto difference = testing::compareState(registry_, model_);
    return difference ? fail(*difference) : std::nullopt;
  }

  std::optional<std::string> compareGraph() const {
    auto difference = compareActiveGraph(registry_, model_);
    return difference ? fail(*difference) : std::nullopt;
  }

  // The GETWAY answer against the literal search on the module's graph.
  std::optional<std::string> checkWay(const std::string& command,
                                      const std::string& replyBefore) const {
    // Commands other than a well-formed GETWAY give no values and end here; without a graph, the
    // reply is left to compareState.
    auto values = ReferenceChannel::wayValues(command);
    const Graph* graph = registry_.activeGraph();
    if (!values || graph == nullptr) return std::nullopt;
    WaySearchResult literal = literalFindWay(*graph, values->first, values->second);
    std::string expected = expectedWayReply(literal, replyBefore);
    if (registry_.reply() != expected) {
      return fail("GETWAY answered \"" + printable(registry_.reply()) + "\", literalFindWay \"" +
                  printable(expected) + "\"");
    }
    // The search's other ways of making levels, which inputs this small
    // reach only when told to: grouping at once (its units hashed in order
    // or ranked), switching after a pass or two, a table of units that
    // fills, chunks of a few bytes.
    for (const WaySearchSettings& settings : kWaySettings) {
      const WaySearchResult way = findWayWith(*graph, values->first, values->second, settings);
      if (way.outcome != literal.outcome || way.chain != literal.chain) {
        return fail("findWayWith(budget " + std::to_string(settings.passBudget.value_or(0)) +
                    ", chunks of " + std::to_string(settings.chunkBytes) +
                    " bytes) differs from literalFindWay \"" + printable(expected) + "\"");
      }
    }
    return std::nullopt;
  }

  inline static const WaySearchSettings kWaySettings[] = {
      waySettings(0, 0, 4),
      waySettings(0, 0, kDefaultChunkBytes),
      waySettings(0, 0, 8, std::nullopt, std::nullopt, true),
      waySettings(0, 0, 4, Grouping::kBuckets),
      waySettings(0, 0, kDefaultChunkBytes, Grouping::kBuckets, 2),
      waySettings(40, ~std::size_t{0}, 8),
      waySettings(~std::uint64_t{0}, ~std::size_t{0}, 12),
      waySettings(~std::uint64_t{0}, 6, 8),
  };

  GraphRegistry registry_;
  ReferenceChannel model_;
  // Set by step and finish before they compare, as fail puts it in front of its message.
  std::string where_;
};

}  // namespace

std::optional<std::string> compareState(const GraphRegistry& registry,
                                        const ReferenceChannel& model) {
  if (registry.reply() != model.reply()) {
    return "reply \"" + printable(registry.reply()) + "\", the model's \"" +
           printable(model.reply()) + "\"";
  }
  if (registry.pending() != model.pending()) {
    return "pending texts " + describeList(registry.pending()) + ", the model's " +
           describeList(model.pending());
  }
  if (registry.activeGraphNumber() != model.activeGraphNumber()) {
    return "active graph " + std::to_string(registry.activeGraphNumber()) + ", the model's " +
           std::to_string(model.activeGraphNumber());
  }
  // Only the presence of a graph is compared here; its contents are left to compareActiveGraph.
  if ((registry.activeGraph() != nullptr) != model.hasActiveGraph()) {
    return std::string(registry.activeGraph() != nullptr ? "a graph where the model has none"
                                                         : "no graph where the model has one");
  }
  return std::nullopt;
}

std::optional<std::string> compareActiveGraph(const GraphRegistry& registry,
                                              const ReferenceChannel& model) {
  const Graph* graph = registry.activeGraph();
  auto expected = model.activeGraphText();
  // A graph missing on one side is compareState's to report.
  if (graph == nullptr || !expected) return std::nullopt;
  std::string actual = renderGraph(*graph);
  // Compared as text, so the elements must also come in the same order.
  if (actual == *expected) return std::nullopt;
  return "graph " + std::to_string(registry.activeGraphNumber()) + " holds\n" + printable(actual) +
         "\nthe model's\n" + printable(*expected);
}

// For example, "new\n\n<<" gives a send of "new", a send of the empty command and one step of two
// receives. Empty text after the last newline makes no step.
std::vector<ScriptStep> readScript(std::string_view input) {
  std::vector<ScriptStep> steps;
  std::size_t start = 0;
  while (start <= input.size()) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    std::string_view line = input.substr(start, end - start);
    // The line's length is the count, whatever follows the first '<': "<<<" receives three times.
    if (!line.empty() && line[0] == '<') {
      steps.push_back({ScriptStep::Kind::kRecv, "", line.size()});
    } else if (end < input.size() || !line.empty()) {
      std::string command(line);
      // A zero byte stands for a newline inside a command, as a real newline ends the line. The
      // replacement also keeps the command whole for the module, which gets it through c_str().
      for (char& c : command) {
        if (c == '\0') c = '\n';
      }
      steps.push_back({ScriptStep::Kind::kSend, std::move(command), 1});
    }
    start = end + 1;
  }
  return steps;
}

std::string writeScript(const std::vector<ScriptStep>& steps) {
  std::string script;
  for (const ScriptStep& step : steps) {
    if (step.kind == ScriptStep::Kind::kRecv) {
      script.append(step.count, '<');
    } else {
      for (char c : step.text) script.push_back(c == '\n' ? '\0' : c);
    }
    // Written after the last step too: a final empty command would otherwise be lost, as
    // readScript drops an empty tail.
    script.push_back('\n');
  }
  return script;
}

std::optional<std::string> findDifference(const std::vector<ScriptStep>& steps) {
  // Both sides start empty on each call, so no graph or reply carries over from an earlier script.
  Run run;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (auto difference = run.step(i, steps[i])) return difference;
  }
  return run.finish();
}

std::string printable(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  const std::size_t shown = text.size() > kShownBytes ? kShownBytes : text.size();
  for (std::size_t i = 0; i < shown; ++i) {
    // Where char is signed, a byte from 0x80 up would be negative, and byte >> 4 would index
    // outside kHex.
    auto byte = static_cast<unsigned char>(text[i]);
    // A backslash is not copied as it stands but doubled below, so a literal \n in the text
    // differs from an escaped newline.
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      out.push_back(static_cast<char>(byte));
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\\') {
      out += "\\\\";
    } else {
      out += "\\x";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 15]);
    }
  }
  if (shown < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

}  // namespace korvo::testing
