// findLinks and findMarkers on small graphs, for what the queries cannot
// show: results appended after what the list held, and the exact slots.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "graph/graph.h"

namespace korvo {
namespace {

// Short names that keep the case tables readable. kAny takes an end with or without an arrow,
// while the other two demand one state.
constexpr EndSlot kAny = EndSlot::kAny;
constexpr EndSlot kNo = EndSlot::kNoArrow;
constexpr EndSlot kYes = EndSlot::kArrow;
// An open label or value matches every text. An empty string is different: it is a given text and
// matches just an empty one.
constexpr std::optional<std::string_view> kOpen = std::nullopt;

struct LinkPatternCase {
  std::string name;
  // A negative number leaves the unit open; the same holds for secondUnit.
  std::int32_t firstUnit;
  EndSlot firstEnd;
  std::optional<std::string_view> label;
  EndSlot secondEnd;
  std::int32_t secondUnit;
  std::vector<std::size_t> found;  // positions in the graph's link list
};

// Turns found pointers into list positions by comparing addresses, so two links with equal
// contents are still told apart. The order of the search result is kept, which means the cases
// check order and repeats as well as membership.
std::vector<std::size_t> positions(const Graph& graph, const std::vector<const NetLink*>& links) {
  std::vector<std::size_t> result;
  for (const NetLink* link : links) {
    for (std::size_t i = 0; i < graph.links().size(); ++i) {
      if (&graph.links()[i] == link) result.push_back(i);
    }
  }
  return result;
}

void expectLinks(const Graph& graph, const LinkPatternCase& c) {
  SCOPED_TRACE(c.name);
  std::vector<const NetLink*> found;
  // The inner braces hold the four fields that link and marker patterns share: unit, first end,
  // label and second end. The field of its own, here the second unit, follows them.
  graph.findLinks({{c.firstUnit, c.firstEnd, c.label, c.secondEnd}, c.secondUnit}, &found);
  EXPECT_EQ(positions(graph, found), c.found);
}

TEST(FindLinksTest, OneLinkBothOrientations) {
  Graph graph;
  graph.addLink(1, false, "e", true, 2);  // NET(1,-,e,>,2)
  // With a unit given, a link may be read from either end, and each arrow stays with its unit.
  // Read from unit 2 the stored link is 2,<,"e",-,1, so an arrow is asked for at the first end and
  // none at the second. With both units open just the stored reading counts: the last case asks
  // for first arrow yes, second no, which the reversed reading would meet, and finds nothing.
  const LinkPatternCase cases[] = {
      {"stored", 1, kAny, kOpen, kAny, 2, {0}},
      {"reversed", 2, kAny, kOpen, kAny, 1, {0}},
      {"first unit twice", 1, kAny, kOpen, kAny, 1, {}},
      {"second unit twice", 2, kAny, kOpen, kAny, 2, {}},
      {"arrow travels with its end", 2, kYes, kOpen, kNo, 1, {0}},
      {"other orientation's arrows", 2, kNo, kOpen, kYes, 1, {}},
      {"only first unit, stored", 1, kNo, kOpen, kYes, -1, {0}},
      {"only first unit, reversed", 2, kYes, kOpen, kNo, -1, {0}},
      {"only second unit", -1, kNo, kOpen, kYes, 2, {0}},
      {"any negative is open", -7, kAny, kOpen, kAny, -123, {0}},
      {"label with case", -1, kAny, "E", kAny, -1, {}},
      {"empty label is given", -1, kAny, "", kAny, -1, {}},
      {"no prefix match", -1, kAny, "", kAny, -1, {}},
      {"no units: stored only", -1, kYes, kOpen, kNo, -1, {}},
  };
  for (const auto& c : cases) expectLinks(graph, c);
}

TEST(FindLinksTest, SelfLinksAreReadReversed) {
  Graph graph;
  graph.addLink(5, false, "x", true, 5);  // end flags 2
  graph.addLink(5, true, "y", false, 5);  // end flags 1
  // When a unit is given at either side, a link from a unit to itself is read from its second end.
  // Asking for no arrow and then an arrow therefore finds "y", stored the other way round, and not
  // "x". With no unit given the stored reading applies and the same arrows find "x". Each link is
  // listed once, although both of its ends fit the unit.
  const LinkPatternCase cases[] = {
      {"given unit", 5, kNo, kOpen, kYes, -1, {1}},
      {"no unit", -1, kNo, kOpen, kYes, -1, {0}},
      {"unit only", 5, kAny, kOpen, kAny, -1, {0, 1}},
      {"both units", 5, kAny, kOpen, kAny, 5, {0, 1}},
      {"second unit", -1, kNo, kOpen, kYes, 5, {1}},
  };
  for (const auto& c : cases) expectLinks(graph, c);
}

TEST(FindLinksTest, AppendsAfterWhatTheListHolds) {
  Graph graph;
  graph.addLink(1, false, "a", false, 2);
  graph.addLink(3, false, "b", false, 4);
  Graph other;
  other.addLink(9, false, "z", false, 9);
  // The list starts with a link of another graph, so a search that cleared or overwrote the list
  // would show at once.
  std::vector<const NetLink*> found{&other.links()[0]};
  // A default pattern leaves every field open, so both links are added, in the order they were
  // stored.
  graph.findLinks(LinkPattern{}, &found);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0], &other.links()[0]);
  EXPECT_EQ(found[1], &graph.links()[0]);
  EXPECT_EQ(found[2], &graph.links()[1]);

  Graph empty;
  // A search without results must leave the list as it was, not empty it.
  empty.findLinks(LinkPattern{}, &found);
  EXPECT_EQ(found.size(), 3u);
}

TEST(FindMarkersTest, SlotsAndNoSwap) {
  Graph graph;
  graph.addMarker(1, false, "colour", false, "red");
  graph.addMarker(2, true, "size", true, "red");
  graph.addMarker(3, false, "colour", false, "blue");
  graph.addMarker(4, true, "m", false, "v");
  struct Case {
    std::string name;
    std::int32_t unit;
    EndSlot firstEnd;
    std::optional<std::string_view> label;
    EndSlot secondEnd;
    std::optional<std::string_view> value;
    // Markers are recognised by their unit numbers, which works because the four markers above
    // have different ones. A marker added to this test needs a unit of its own.
    std::vector<std::int32_t> units;
  };
  // A marker has a value where a link has its second unit, so there is no other end to read it
  // from. Marker 4 has an arrow at the first end alone: asking for yes and no finds it, asking for
  // no and yes does not, even with its unit given.
  const Case cases[] = {
      {"value", -1, kAny, kOpen, kAny, "red", {1, 2}},
      {"first arrow", -1, kYes, kOpen, kAny, kOpen, {2, 4}},
      {"unit and label", 1, kAny, "colour", kAny, kOpen, {1}},
      {"label and value", -1, kAny, "colour", kAny, "red", {1}},
      {"second arrow only", -1, kAny, kOpen, kYes, kOpen, {2}},
      {"never swapped", 4, kYes, kOpen, kNo, kOpen, {4}},
      {"never swapped either way", 4, kNo, kOpen, kYes, kOpen, {}},
      {"all open", -1, kAny, kOpen, kAny, kOpen, {1, 2, 3, 4}},
      {"empty value is given", -1, kAny, kOpen, kAny, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<const Marker*> found;
    graph.findMarkers({{c.unit, c.firstEnd, c.label, c.secondEnd}, c.value}, &found);
    std::vector<std::int32_t> units;
    for (const Marker* marker : found) units.push_back(marker->unitNumber());
    EXPECT_EQ(units, c.units);
  }
}

}  // namespace
}  // namespace korvo
