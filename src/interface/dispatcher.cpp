#include "interface/dispatcher.h"

#include <array>
#include <optional>

#include "commands/marker_command.h"
#include "commands/net_command.h"
#include "commands/number_commands.h"
#include "interface/help.h"
#include "queries/getmarker_query.h"
#include "queries/getnet_query.h"
#include "queries/getway_query.h"

namespace korvo {
namespace {

// A command buffer grown past this by one huge command is given back.
constexpr std::size_t kKeptCommandCapacity = std::size_t{1} << 16;

// Every handler gets the text after its command word (see Match).
using Handler = void (*)(GraphRegistry&, std::string_view arguments);

enum class Match {
  kWhole,   // the text is the word; the handler gets ""
  kPrefix,  // the text starts with the word; the handler gets the rest
  kCall,    // as kPrefix, but the one byte after the word (the "(") is cut
            // unseen, whatever it is; a text that ends with the word does
            // nothing
};

struct CommandEntry {
  Match match;
  std::string_view word;
  Handler handler;
};

void helpSummary(GraphRegistry& registry, std::string_view) {
  registry.setReply(std::string(kHelpSummary));
}

// HELP:<name>: only "new" has an entry; any other name changes nothing.
void helpEntry(GraphRegistry& registry, std::string_view name) {
  if (name == "new") registry.setReply(std::string(kHelpForNew));
}

// Tried in this order; the first entry that matches runs and no other does.
// Comparisons are exact and case-sensitive.
constexpr std::array<CommandEntry, 11> kCommands{{
    {Match::kWhole, "", helpSummary},
    {Match::kWhole, "HELP", helpSummary},
    {Match::kPrefix, "HELP:", helpEntry},
    {Match::kWhole, "new", newCommand},
    {Match::kWhole, "getActivNumber", getActivNumberCommand},
    {Match::kCall, "NET", netCommand},
    {Match::kCall, "MARKER", markerCommand},
    {Match::kWhole, "getNewUnitNumber", getNewUnitNumberCommand},
    {Match::kCall, "GETNET", getNetQuery},
    {Match::kCall, "GETMARKER", getMarkerQuery},
    {Match::kCall, "GETWAY", getWayQuery},
}};

bool matches(const CommandEntry& entry, std::string_view command) {
  return entry.match == Match::kWhole ? command == entry.word : command.starts_with(entry.word);
}

// The text that the handler of `entry`, which matches `command`, gets; none
// when a call ends before the byte after its word.
std::optional<std::string_view> argumentsOf(const CommandEntry& entry, std::string_view command) {
  const std::size_t cut = entry.word.size() + (entry.match == Match::kCall ? 1 : 0);
  if (command.size() < cut) return std::nullopt;
  return command.substr(cut);
}

}  // namespace

void dispatchCommand(GraphRegistry& registry, std::string_view command) {
  for (const CommandEntry& entry : kCommands) {
    if (!matches(entry, command)) continue;
    if (auto arguments = argumentsOf(entry, command)) entry.handler(registry, *arguments);
    return;
  }
}

void sendCommand(GraphRegistry& registry, const char* command) noexcept {
  if (command == nullptr) return;
  try {
    // The copy keeps the host's buffer out of the command's way: it may even
    // be the reply that the command is about to replace.
    std::string& copy = registry.commandBuffer();
    copy.assign(command);
    dispatchCommand(registry, copy);
    if (copy.capacity() > kKeptCommandCapacity) std::string().swap(copy);
  } catch (...) {
    // Out of memory: the operation left the registry consistent; say nothing.
  }
}

}  // namespace korvo
