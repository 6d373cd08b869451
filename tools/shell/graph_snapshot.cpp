/*
 * Builds a picture of the active graph from two queries, and derives the unit list and the size
 * text from it. readActiveGraph asks for the graph's number, fetches the raw lines of links and
 * markers, then parses each line into the record at the same index. One unreadable line fails the
 * whole reading.
 */
#include "shell/graph_snapshot.h"

#include <algorithm>

#include "shell/command_check.h"

namespace korvo::shell {
namespace {

// The lines of a query answer in the order of adding.
bool queryLines(ModuleSession& session, const char* command, std::vector<std::string>* lines,
                std::string* error) {
  Answer answer = session.execute(command, false);
  if (!answer.answered) {
    *error = std::string("the module gave no answer to ") + command;
    return false;
  }
  // A stopped answer still counts as answered but holds only the count, so without this test it
  // would pass for an empty graph.
  if (answer.stopped) {
    *error = std::string(kGraphReadStopped);
    return false;
  }
  // Walking backwards restores the order of adding, and rend() - 1 leaves out the count at the
  // front: "2", B, A becomes A, B.
  lines->assign(answer.texts.rbegin(), answer.texts.rend() - 1);
  return true;
}

}  // namespace

std::vector<std::int32_t> GraphSnapshot::units() const {
  std::vector<std::int32_t> all;
  all.reserve(links.size() * 2 + markers.size());
  for (const LinkRecord& link : links) {
    all.push_back(link.firstUnit);
    all.push_back(link.secondUnit);
  }
  for (const MarkerRecord& marker : markers) all.push_back(marker.unit);
  // unique drops only neighbouring duplicates, so the sort must come first: 3, 1, 1, 2, 3 becomes
  // 1, 2, 3.
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  return all;
}

std::string GraphSnapshot::sizeText() const {
  auto counted = [](std::size_t count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
  };
  return counted(links.size(), "link") + ", " + counted(markers.size(), "marker");
}

bool readActiveGraph(ModuleSession& session, GraphSnapshot* snapshot, std::string* error) {
  Answer number = session.execute("getActivNumber", false);
  if (number.texts.empty() || number.texts[0] == "0") {
    *error = std::string(kNoActiveGraph);
    return false;
  }
  // Filled apart from *snapshot, which therefore keeps its old content on every failure.
  GraphSnapshot read;
  read.graphNumber = number.texts[0];
  if (!queryLines(session, "GETNET(,,,,)", &read.linkLines, error) ||
      !queryLines(session, "GETMARKER(,,,,)", &read.markerLines, error)) {
    return false;
  }
  read.links.reserve(read.linkLines.size());
  for (const std::string& line : read.linkLines) {
    auto link = parseLinkLine(line);
    if (!link) {
      *error = "cannot read the GETNET line '" + line + "'";
      return false;
    }
    read.links.push_back(std::move(*link));
  }
  read.markers.reserve(read.markerLines.size());
  for (const std::string& line : read.markerLines) {
    auto marker = parseMarkerLine(line);
    if (!marker) {
      *error = "cannot read the GETMARKER line '" + line + "'";
      return false;
    }
    read.markers.push_back(std::move(*marker));
  }
  *snapshot = std::move(read);
  return true;
}

}  // namespace korvo::shell
