/*
 * Turns a graph snapshot into script text: a heading line with number and size, then new, then one
 * command per stored result line.
 */
#include "shell/dump_writer.h"

#include "shell/script_format.h"

namespace korvo::shell {
namespace {

void appendCommand(std::string& script, const TextCodec& codec, const char* word,
                   const std::string& fields) {
  script += scriptLineFor(codec.toShell(word + fields + ")"));
  script.push_back('\n');
}

}  // namespace

std::string dumpScript(const GraphSnapshot& graph, const TextCodec& codec) {
  std::string script =
      "# korvo-shell dump of graph " + graph.graphNumber + ": " + graph.sizeText() + "\nnew\n";
  // The snapshot already holds the lines in order of adding, so a plain walk keeps that order.
  for (const std::string& line : graph.linkLines) appendCommand(script, codec, "NET(", line);
  for (const std::string& line : graph.markerLines) appendCommand(script, codec, "MARKER(", line);
  return script;
}

}  // namespace korvo::shell
