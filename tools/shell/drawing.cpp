/*
 * Turns the words after a drawing command into a request and cuts a part out of a graph.
 * parseDrawingWords fills the request; neighbourhood grows a set of units from some seeds, and
 * partOf copies what lies inside such a set into a smaller snapshot. Nothing is kept between
 * calls, and the caller decides whether a cut is needed.
 */
#include "shell/drawing.h"

#include <map>

#include "shell/whole_number.h"

namespace korvo::shell {

bool parseDrawingWords(const std::vector<std::string>& words, DrawingRequest* request,
                       std::string* error) {
  *request = DrawingRequest();
  // The request's depth starts at 1, so it cannot show by itself whether --depth was typed.
  bool hasDepth = false;
  auto fail = [error](std::string why) {
    *error = std::move(why);
    return false;
  };
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    const std::size_t left = words.size() - i - 1;  // the words after this one
    if (word == "--way") {
      if (request->hasWay) return fail("--way given twice");
      // The next two words are taken as they stand, so a value may itself start with --.
      if (left < 2) return fail("--way needs a start and a goal value");
      request->hasWay = true;
      request->wayStart = words[++i];
      request->wayGoal = words[++i];
    } else if (word == "--around") {
      if (request->hasAround) return fail("--around given twice");
      // The count must be tested first, or ++i would step past the last word.
      if (left < 1 || !readWholeNumber(words[++i], &request->around)) {
        return fail("--around needs a unit number");
      }
      request->hasAround = true;
    } else if (word == "--depth") {
      if (hasDepth) return fail("--depth given twice");
      if (left < 1 || !readWholeNumber(words[++i], &request->depth) || request->depth < 0) {
        return fail("--depth needs a number of links, 0 or more");
      }
      hasDepth = true;
    } else if (word.starts_with("--")) {
      return fail("unknown option '" + word + "'");
    } else if (!request->file.empty()) {
      return fail("one file only");
    } else if (word.empty()) {
      return fail("the file name is empty");
    } else {
      request->file = word;
    }
  }
  if (request->file.empty()) return fail("no file named");
  // Waits until after the loop because the options may come in any order.
  if (hasDepth && !request->hasAround && !request->hasWay) {
    return fail("--depth goes with --around or --way");
  }
  return true;
}

std::set<std::int32_t> neighbourhood(const GraphSnapshot& graph,
                                     const std::vector<std::int32_t>& seeds, int depth) {
  // Holds each link under both its ends, so the search ignores arrows.
  std::multimap<std::int32_t, std::int32_t> touching;
  for (const LinkRecord& link : graph.links) {
    touching.emplace(link.firstUnit, link.secondUnit);
    touching.emplace(link.secondUnit, link.firstUnit);
  }
  std::set<std::int32_t> reached(seeds.begin(), seeds.end());
  std::vector<std::int32_t> front(reached.begin(), reached.end());
  // One round per link of distance: with links 1-2, 2-3 and 3-4, seed 1 and depth 2, the rounds
  // add 2, then 3, and 4 stays out.
  for (int step = 0; step < depth && !front.empty(); ++step) {
    std::vector<std::int32_t> next;
    for (std::int32_t unit : front) {
      auto [from, to] = touching.equal_range(unit);
      for (auto it = from; it != to; ++it) {
        // Only units new to the set go on, so a cycle cannot repeat.
        if (reached.insert(it->second).second) next.push_back(it->second);
      }
    }
    front = std::move(next);
  }
  return reached;
}

GraphSnapshot partOf(const GraphSnapshot& graph, const std::set<std::int32_t>& units) {
  GraphSnapshot part;
  part.graphNumber = graph.graphNumber;
  // links and linkLines share their index, so both are copied together. Their order is kept
  // because the highlighted way takes the last matching link.
  for (std::size_t i = 0; i < graph.links.size(); ++i) {
    const LinkRecord& link = graph.links[i];
    if (units.count(link.firstUnit) != 0 && units.count(link.secondUnit) != 0) {
      part.links.push_back(link);
      part.linkLines.push_back(graph.linkLines[i]);
    }
  }
  for (std::size_t i = 0; i < graph.markers.size(); ++i) {
    if (units.count(graph.markers[i].unit) != 0) {
      part.markers.push_back(graph.markers[i]);
      part.markerLines.push_back(graph.markerLines[i]);
    }
  }
  return part;
}

}  // namespace korvo::shell
