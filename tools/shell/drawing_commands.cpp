/*
 * Draws the active graph for .dot and .svg. Both go through graphDot, which parses the words,
 * reads a snapshot, asks the module for a way if one is wanted, picks the part to draw and turns
 * it into DOT text; .dot writes that text to the file and .svg hands it to Graphviz. The way has
 * to be known before the part is picked, since its units can decide the part. Each step reports
 * its own failure and returns false, and the output file is left alone until graphDot has
 * succeeded.
 */
#include "shell/drawing_commands.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/interrupt.h"
#include "platform/process.h"
#include "shell/command_check.h"
#include "shell/dot_writer.h"
#include "shell/drawing.h"
#include "shell/element_lines.h"
#include "shell/file_text.h"
#include "shell/graph_snapshot.h"

namespace korvo::shell {
namespace {

// Reads a GETWAY chain: unit numbers joined by ",".
bool parseChain(std::string_view text, std::vector<std::int32_t>* chain) {
  chain->clear();
  std::size_t at = 0;
  while (true) {
    std::int32_t unit = 0;
    auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), unit);
    // "3,7,12" gives three units. An empty text, a trailing comma, a blank before a number or a
    // number beyond 32 bits fails here, and the chain may then hold the units read so far.
    if (error != std::errc() || end == text.data() + at) return false;
    chain->push_back(unit);
    at = static_cast<std::size_t>(end - text.data());
    if (at == text.size()) return true;
    if (text[at] != ',') return false;
    ++at;
  }
}

const char* dotProgram() {
  const char* program = std::getenv("KORVO_DOT");
  // A variable that is set but empty counts as unset.
  return program != nullptr && *program != '\0' ? program : "dot";
}

// Whether a drawing of this size stays within the limits, and what it has
// when it does not.
bool drawable(std::size_t units, std::size_t links) {
  // Both limits are inclusive: 500 units with 3000 links are still drawn.
  return units <= kMaxDrawnUnits && links <= kMaxDrawnLinks;
}

std::string drawingSize(std::size_t units, std::size_t links) {
  // A graph over both limits is described by its units alone, which matches the limit that
  // reportTooLarge then quotes.
  if (units > kMaxDrawnUnits) return std::to_string(units) + " units";
  return std::to_string(links) + " links among " + std::to_string(units) + " units";
}

// The way to draw, from GETWAY; false (reported) when it cannot be had.
bool wayToDraw(DotContext& shell, const std::string& name, const DrawingRequest& request,
               const GraphSnapshot& graph, WayHighlight* way) {
  const TextCodec& codec = shell.settings.codec;
  std::string error;
  // The snapshot's markers and the GETWAY command use module bytes, so both values are converted
  // first; the request keeps the typed text for messages.
  if (!codec.toModule(request.wayStart, &way->start, &error) ||
      !codec.toModule(request.wayGoal, &way->goal, &error)) {
    shell.console.reportError(name + ": " + error);
    return false;
  }
  // Tested before the module is asked, so that a value no marker carries gets its own message and
  // does not pass for a missing way.
  for (const std::string* value : {&way->start, &way->goal}) {
    bool carried = false;
    for (const MarkerRecord& marker : graph.markers) carried = carried || marker.value == *value;
    if (!carried) {
      shell.console.reportError(name + ": " + noMarkerHasValue(codec.toShell(*value)));
      return false;
    }
  }
  const std::string command = "GETWAY(" + quoteText(way->start) + "," + quoteText(way->goal) + ")";
  std::optional<std::string> reply = shell.session.wayReply(command);
  if (!reply) {
    shell.console.reportError(name + ": the module gave no answer to " + codec.toShell(command));
    return false;
  }
  // Not a failure: the chain stays empty, the part is picked as if no way had been asked for, and
  // the drawing's title gives the way as "none".
  if (*reply == "NOWAY") {
    shell.console.note(name + ": no way leads from '" + request.wayStart + "' to '" +
                       request.wayGoal + "'; the graph is drawn without one");
  } else if (!parseChain(*reply, &way->chain)) {
    shell.console.reportError(name + ": cannot read the answer '" + codec.toShell(*reply) +
                              "' to " + codec.toShell(command));
    return false;
  }
  return true;
}

void reportTooLarge(DotContext& shell, const std::string& name, const DrawingRequest& request,
                    const std::string& what, std::size_t unitCount, std::size_t linkCount) {
  // With 600 units the message says "600 units, more than the 500"; with 3200 links among 90 units
  // it quotes the limit of 3000 links instead.
  const bool tooManyUnits = unitCount > kMaxDrawnUnits;
  shell.console.reportError(
      name + ": " + what + " has " + drawingSize(unitCount, linkCount) + ", more than the " +
      (tooManyUnits ? std::to_string(kMaxDrawnUnits) : std::to_string(kMaxDrawnLinks) + " links") +
      " a drawing can show" + (tooManyUnits ? "" : " within a second") +
      "; draw a part: --around UNIT [--depth K]" +
      (request.hasAround ? " with a smaller depth" : " or --way START GOAL"));
}

// The part of `graph` to draw; false (reported) when it is too large.
bool partToDraw(DotContext& shell, const std::string& name, const DrawingRequest& request,
                const GraphSnapshot& graph, const WayHighlight& way, GraphSnapshot* part) {
  const std::vector<std::int32_t> all = graph.units();
  std::set<std::int32_t> units;
  std::string what = "the graph";
  bool whole = false;
  if (request.hasAround) {
    // The search needs `all` in ascending order.
    if (!std::binary_search(all.begin(), all.end(), request.around)) {
      shell.console.reportError(name + ": no link or marker names unit " +
                                std::to_string(request.around));
      return false;
    }
    units = neighbourhood(graph, {request.around}, request.depth);
    what = "the neighbourhood of unit " + std::to_string(request.around);
  } else if (request.hasWay && !way.chain.empty() && !drawable(all.size(), graph.links.size())) {
    // Reached only when a way was found and the whole graph is over a limit; a smaller graph is
    // drawn whole with the way highlighted. When --around is given it alone picks the part, and
    // the way merely colours what lies inside.
    units = neighbourhood(graph, way.chain, request.depth);
    what = "the way and its neighbours";
  } else {
    whole = true;
  }
  GraphSnapshot chosen;
  if (!whole) chosen = partOf(graph, units);
  const std::size_t unitCount = whole ? all.size() : units.size();
  const std::size_t linkCount = whole ? graph.links.size() : chosen.links.size();
  // A cut can still be too large, so it has to pass the same limits as a whole graph.
  if (!drawable(unitCount, linkCount)) {
    reportTooLarge(shell, name, request, what, unitCount, linkCount);
    return false;
  }
  // Here the graph was cut down without the user asking for it, so a note says what was left.
  if (request.hasWay && !request.hasAround && !whole) {
    shell.console.note(name + ": the graph has " + drawingSize(all.size(), graph.links.size()) +
                       "; drawn: " + what + " (" + std::to_string(unitCount) + " units)");
  }
  *part = whole ? graph : std::move(chosen);
  return true;
}

// .dot and .svg: the file and the DOT text of what the words ask for.
bool graphDot(DotContext& shell, const DotCall& call, std::string* file, std::string* dot) {
  const std::string name(call.command.name);
  DrawingRequest request;
  std::string error;
  if (!parseDrawingWords(call.words, &request, &error)) {
    shell.console.reportError(name + ": " + error + "; " + call.usage());
    return false;
  }
  GraphSnapshot graph;
  if (!readActiveGraph(shell.session, &graph, &error)) {
    shell.console.reportError(name + ": " + error);
    return false;
  }
  WayHighlight way;
  if (request.hasWay && !wayToDraw(shell, name, request, graph, &way)) return false;
  GraphSnapshot part;
  if (!partToDraw(shell, name, request, graph, way, &part)) return false;
  *file = request.file;
  *dot = dotText(part, shell.settings.codec, request.hasWay ? &way : nullptr);
  // Tested last, so that an interrupt still pending from an earlier step stops the command before
  // either caller writes. `file` and `dot` are already set by now, but the callers drop them on
  // false.
  if (platform::interruptPending()) {
    shell.console.reportError(name + ": interrupted; nothing was drawn");
    return false;
  }
  return true;
}

}  // namespace

bool dotDot(DotContext& shell, const DotCall& call) {
  std::string file;
  std::string dot;
  if (!graphDot(shell, call, &file, &dot)) return false;
  std::string error;
  if (!writeWholeFile(file, dot, &error)) {
    shell.console.reportError(".dot: cannot write '" + file + "': " + error);
    return false;
  }
  return true;
}

bool dotSvg(DotContext& shell, const DotCall& call) {
  std::string file;
  std::string dot;
  if (!graphDot(shell, call, &file, &dot)) return false;
  // The file name travels as one argument of its own, never through a
  // command interpreter.
  const std::vector<std::string> arguments = {dotProgram(), "-Tsvg", "-o" + file};
  int status = 0;
  std::string error;
  // Sends out what the shell has buffered, so that it appears before anything the renderer prints.
  std::fflush(stdout);
  if (!platform::runProgram(arguments, dot, &status, &error)) {
    shell.console.reportError(".svg: " + error + " (Graphviz's dot is needed: install graphviz)");
    return false;
  }
  // Comes before the status test, so that a renderer stopped by the interrupt is not reported as
  // one that failed by itself.
  if (platform::interruptPending()) {
    shell.console.reportError(".svg: interrupted: the renderer was stopped; '" + file +
                              "' may be incomplete");
    return false;
  }
  // runProgram succeeding does not mean that the drawing did: the renderer's own failure shows
  // only in its exit status.
  if (status != 0) {
    shell.console.reportError(".svg: " + arguments[0] + " failed with exit status " +
                              std::to_string(status));
    return false;
  }
  return true;
}

}  // namespace korvo::shell
