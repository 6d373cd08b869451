#include "shell/dot_writer.h"

#include <map>
#include <set>

namespace korvo::shell {
namespace {

constexpr const char* kWayColour = "#c0392b";
constexpr const char* kWayFill = "#fdecea";

// A module text as the inside of a DOT string: UTF-8, control and stray
// bytes shown as \xHH, and the two bytes that DOT strings escape escaped.
std::string dotEscape(const TextCodec& codec, const std::string& text) {
  std::string out;
  for (char c : visibleUtf8(codec.toShell(text))) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

std::string markerText(const TextCodec& codec, const MarkerRecord& marker) {
  std::string text;
  if (!marker.label.empty()) text = dotEscape(codec, marker.label) + ": ";
  text += marker.value.empty() ? std::string("\\\"\\\"") : dotEscape(codec, marker.value);
  if (marker.firstArrow || marker.secondArrow) {
    text += std::string(" (") + (marker.firstArrow ? "<" : "-") + (marker.secondArrow ? ">" : "-") +
            ")";
  }
  return text;
}

// Graphviz's arrowheads for an edge drawn in the direction of travel.
const char* direction(const LinkRecord& link) {
  if (link.firstArrow && link.secondArrow) return "both";
  if (link.firstArrow || link.secondArrow) return "forward";
  return "none";
}

std::string chainText(const std::vector<std::int32_t>& chain) {
  std::string text;
  for (std::int32_t unit : chain) {
    if (!text.empty()) text += ", ";
    text += std::to_string(unit);
  }
  return text;
}

// The links of the way: for each step, the last link that leads along it.
std::set<std::size_t> wayLinks(const GraphSnapshot& graph, const std::vector<std::int32_t>& chain) {
  std::set<std::size_t> chosen;
  for (std::size_t step = 1; step < chain.size(); ++step) {
    for (std::size_t i = graph.links.size(); i > 0; --i) {
      if (leadsFrom(graph.links[i - 1], chain[step - 1], chain[step])) {
        chosen.insert(i - 1);
        break;
      }
    }
  }
  return chosen;
}

// The lines before the nodes: the graph's title and the attributes of the
// graph, its nodes and its edges.
std::string dotHead(const GraphSnapshot& graph, const TextCodec& codec, const WayHighlight* way,
                    std::size_t unitCount) {
  const bool large = unitCount > kMaxLayeredUnits || graph.links.size() > kMaxLayeredLinks;
  std::string dot = "// korvo-shell: graph " + graph.graphNumber + ", " + graph.sizeText() + "\n";
  dot += "digraph korvo {\n";
  dot += "  graph [fontname=\"Helvetica\", fontsize=12, nodesep=0.5";
  // Large: spread by sfdp with no two boxes overlapping; the links grey and
  // under the boxes, so that the units stay legible where links cross.
  if (large) dot += ", layout=sfdp, overlap=false, sep=\"+10\", outputorder=edgesfirst";
  if (way != nullptr) {
    dot += ", labelloc=t, label=\"way from " + dotEscape(codec, way->start) + " to " +
           dotEscape(codec, way->goal) + ": " +
           (way->chain.empty() ? std::string("none") : chainText(way->chain)) + "\"";
  }
  dot += "];\n";
  if (large) {
    dot +=
        "  node [shape=box, style=\"rounded,filled\", fillcolor=white, fontname=\"Helvetica\", "
        "fontsize=11];\n";
    dot +=
        "  edge [fontname=\"Helvetica\", fontsize=8, color=\"#00000080\", "
        "fontcolor=\"#555555\"];\n";
  } else {
    dot += "  node [shape=box, style=rounded, fontname=\"Helvetica\", fontsize=11];\n";
    dot += "  edge [fontname=\"Helvetica\", fontsize=10];\n";
  }
  return dot;
}

}  // namespace

std::string dotText(const GraphSnapshot& graph, const TextCodec& codec, const WayHighlight* way) {
  std::map<std::int32_t, std::vector<const MarkerRecord*>> markersOf;
  for (const MarkerRecord& marker : graph.markers) markersOf[marker.unit].push_back(&marker);
  std::set<std::int32_t> wayUnits;
  std::set<std::size_t> wayEdges;
  if (way != nullptr) {
    wayUnits.insert(way->chain.begin(), way->chain.end());
    wayEdges = wayLinks(graph, way->chain);
  }

  const std::vector<std::int32_t> units = graph.units();
  std::string dot = dotHead(graph, codec, way, units.size());
  for (std::int32_t unit : units) {
    dot += "  \"" + std::to_string(unit) + "\" [label=\"" + std::to_string(unit);
    for (const MarkerRecord* marker : markersOf[unit]) dot += "\\n" + markerText(codec, *marker);
    dot += "\"";
    if (wayUnits.count(unit) != 0) {
      dot += std::string(", color=\"") + kWayColour +
             "\", penwidth=2, style=\"rounded,filled\", fillcolor=\"" + kWayFill + "\"";
    }
    dot += "];\n";
  }
  for (std::size_t i = 0; i < graph.links.size(); ++i) {
    const LinkRecord& link = graph.links[i];
    // A link that leads from its second unit to its first is drawn that way
    // round, so that the layout follows the direction of travel.
    const bool backwards = link.firstArrow && !link.secondArrow;
    const std::int32_t tail = backwards ? link.secondUnit : link.firstUnit;
    const std::int32_t head = backwards ? link.firstUnit : link.secondUnit;
    dot += "  \"" + std::to_string(tail) + "\" -> \"" + std::to_string(head) +
           "\" [dir=" + direction(link);
    if (!link.label.empty()) dot += ", label=\"" + dotEscape(codec, link.label) + "\"";
    if (wayEdges.count(i) != 0) {
      dot += std::string(", color=\"") + kWayColour + "\", fontcolor=\"" + kWayColour +
             "\", penwidth=2.5";
    }
    dot += "];\n";
  }
  dot += "}\n";
  return dot;
}

}  // namespace korvo::shell
