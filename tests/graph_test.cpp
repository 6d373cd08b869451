/*
 * Tests the graph's storage and its counter for new unit numbers. The counter tests mostly send
 * text commands through a session and read the replies, while the storage tests call the graph,
 * its element list and its text arena directly. Together they pin down that elements keep their
 * order and address as lists grow, that links refer to keys held in a parallel list, and that
 * stored texts read back unchanged.
 */
#include "graph/graph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace korvo {
namespace {

// The first "getNewUnitNumber" after the commands, on a new graph.
TEST(UnitCounterTest, MovesPastEveryNamedUnit) {
  struct Case {
    std::vector<std::string> commands;
    std::string firstNewUnit;
  };
  // The counter ends one past the largest positive unit named at either end of a link or in a
  // marker. For the third case the units are 2, 9 and 4, so the reply is 10. Zero and negative
  // units leave the first number at 1.
  const Case cases[] = {
      {{}, "1"},
      {{"NET(5,-,a,-,3)"}, "6"},
      {{"NET(2,-,a,-,9)", "MARKER(4,-,m,-,v)"}, "10"},
      {{"MARKER(12,-,m,-,v)"}, "13"},
      {{"NET(0,-,a,-,0)"}, "1"},
      {{"NET(-7,-,a,-,-2)"}, "1"},
      {{"MARKER(-7,-,m,-,v)"}, "1"},
      {{"NET(1,-,a"}, "1"},  // malformed: no counter moves
      {{"NET(2147483646,-,a,-,1)"}, "2147483647"},
  };
  for (const Case& c : cases) {
    // The first case has no commands, and front() on an empty vector is undefined.
    SCOPED_TRACE(c.commands.empty() ? "none" : c.commands.front());
    testing::Session session;
    session.send("new");
    session.sendAll(c.commands);
    session.send("getNewUnitNumber");
    EXPECT_EQ(session.recv(), c.firstNewUnit);
  }
}

TEST(UnitCounterTest, HandedOutNumbersAreTaken) {
  testing::Session session;
  session.send("new");
  for (const char* expected : {"1", "2", "3"}) {
    session.send("getNewUnitNumber");
    EXPECT_EQ(session.recv(), expected);
  }
  // Units 1 and 2 lie below the counter, so naming them must not move it back: the next number is
  // still 4.
  session.send("NET(1,-,a,-,2)");
  session.send("getNewUnitNumber");
  EXPECT_EQ(session.recv(), "4");
}

TEST(UnitCounterTest, LargestUnitExhaustsTheCounter) {
  // No 32-bit number above 2147483647 exists, so none is handed out again.
  for (const char* command :
       {"NET(1,-,a,-,2147483647)", "MARKER(2147483647,-,m,-,v)", "NET(99999999999,-,a,-,1)"}) {
    SCOPED_TRACE(command);
    testing::Session session;
    session.send("new");
    session.send(command);
    session.send("getNewUnitNumber");
    // An exhausted counter answers with an empty string, and asking again must not make it wrap
    // round.
    EXPECT_EQ(session.recv(), "");
    session.send("getNewUnitNumber");
    EXPECT_EQ(session.recv(), "");
    // Each command still adds its one element, even the link whose unit number does not fit in 32
    // bits.
    EXPECT_EQ(session.registry.activeGraph()->links().size() +
                  session.registry.activeGraph()->markers().size(),
              1u);
  }
}

TEST(UnitCounterTest, LastNumberIsHandedOutOnce) {
  Graph graph;
  // One below the maximum leaves exactly one number to hand out; after it the result is empty.
  graph.addMarker(2147483646, false, "m", false, "v");
  EXPECT_EQ(graph.takeNewUnitNumber(), 2147483647);
  EXPECT_EQ(graph.takeNewUnitNumber(), std::nullopt);
}

TEST(GraphTest, KeepsOrderOfAddingAndDuplicates) {
  testing::Session session;
  session.sendAll({"new", "NET(1,-,a,-,2)", "MARKER(1,-,m,-,v)", "NET(1,-,a,-,2)"});
  // The marker was sent between the two links but is rendered after them, and the repeated link
  // appears twice.
  EXPECT_EQ(session.graphText(),
            "NET(1,-,\"a\",-,2)\nNET(1,-,\"a\",-,2)\nMARKER(1,-,\"m\",-,\"v\")\n");
}

TEST(GraphTest, ElementsAreCompact) {
  // The memory budget per element rests on these sizes: a link is its key
  // and one link element, a marker one marker element (texts repeated from
  // recent elements are not stored again).
  EXPECT_EQ(sizeof(LinkKey), 12u);
  EXPECT_LE(sizeof(NetLink), 2 * sizeof(void*));
  EXPECT_LE(sizeof(Marker), sizeof(void*) == 8 ? 24u : 16u);
}

TEST(GraphTest, LinksNameTheirKeys) {
  Graph graph;
  // Enough links to spread over several chunks, with the last one partly filled.
  const int count = 3 * static_cast<int>(Graph::LinkKeyList::kChunkSize) + 7;
  for (int i = 0; i < count; ++i) graph.addLink(i, i % 2 == 0, "l", i % 3 == 0, -i);
  // Must hold before the loop, which uses one index for both lists.
  ASSERT_EQ(graph.linkKeys().size(), graph.links().size());
  for (std::size_t i = 0; i < graph.links().size(); ++i) {
    const NetLink& link = graph.links()[i];
    // Compares addresses, not values: a link must refer to the key in the list rather than to a
    // copy.
    ASSERT_EQ(&link.key(), &graph.linkKeys()[i]);
    ASSERT_EQ(link.unitNumber(), static_cast<int>(i));
    ASSERT_EQ(link.secondUnitNumber(), -static_cast<int>(i));
    ASSERT_EQ(link.firstArrow(), i % 2 == 0);
    ASSERT_EQ(link.secondArrow(), i % 3 == 0);
  }
}

// Across chunk ends: index, range-for, the chunk spans, and elements that
// never move while the list grows.
TEST(ElementListTest, ChunksHoldEveryElementInOrder) {
  using List = ElementList<LinkKey>;
  const std::size_t small = List::kChunkSize - List::kFirstChunkSize;  // in the small chunks
  // The counts sit on and just past chunk ends: the first chunk, the last small chunk and the
  // first full-size one, then a longer list that ends inside a chunk.
  for (std::size_t count :
       {std::size_t{0}, std::size_t{1}, List::kFirstChunkSize, List::kFirstChunkSize + 1, small,
        small + 1, small + List::kChunkSize, 5 * List::kChunkSize + 3}) {
    SCOPED_TRACE(count);
    List list;
    std::vector<const LinkKey*> addresses;
    for (std::size_t i = 0; i < count; ++i) {
      // Room is reserved before each emplaceBack, one element at a time, so growth happens in the
      // middle of the run.
      list.reserveOneMore();
      const auto n = static_cast<std::int32_t>(i);
      addresses.push_back(&list.emplaceBack(LinkKey{n, -n, static_cast<std::uint8_t>(i % 4)}));
    }
    ASSERT_EQ(list.size(), count);
    std::size_t walked = 0;
    for (const LinkKey& key : list) {
      // The addresses were noted at insertion, so a chunk moved by later growth would fail here.
      ASSERT_EQ(&key, addresses[walked]);
      ASSERT_EQ(key.unitNumber, static_cast<std::int32_t>(walked));
      ASSERT_EQ(&list[walked], addresses[walked]);
      ++walked;
    }
    EXPECT_EQ(walked, count);
    std::size_t inChunks = 0;
    for (std::size_t c = 0; c < list.chunkCount(); ++c) {
      // A chunk's start index equals the number of elements in the chunks before it.
      ASSERT_EQ(List::chunkStart(c), inChunks);
      for (const LinkKey& key : list.chunk(c)) ASSERT_EQ(&key, addresses[inChunks++]);
    }
    EXPECT_EQ(inChunks, count);
    EXPECT_LE(List::kChunkSize * sizeof(LinkKey), List::kChunkBytes);
  }
}

// Texts of every size class of the size prefix, and texts that meet in the
// cache of recent texts (equal ones are shared, unequal ones never mixed up).
TEST(ArenaTest, StoredTextsReadBackExactly) {
  Arena arena;
  std::vector<std::pair<std::string, StoredText>> stored;
  // Sizes lie on both sides of 64, 128 and 16384, with the empty text and a very long one at the
  // ends.
  for (std::size_t size : {0, 1, 63, 64, 65, 127, 128, 129, 16383, 16384, 300000}) {
    std::string text(size, 'a');
    // A running alphabet rather than one repeated letter, so that bytes read from a shifted
    // position show up.
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
    stored.emplace_back(text, arena.storeText(text));
  }
  // 700 different labels come round about seven times each, mixing repeats with texts that compete
  // for the cache.
  for (int i = 0; i < 5000; ++i) {
    const std::string text = "label " + std::to_string(i % 700);
    stored.emplace_back(text, arena.storeText(text));
  }
  // Read back only after everything is stored, so that earlier texts must survive later ones.
  for (const auto& [text, name] : stored) ASSERT_EQ(name.view(), text);
  EXPECT_TRUE(arena.storeText("").view().empty());
  const StoredText once = arena.storeText("repeated");
  // Equal data pointers show that the second call reused the stored bytes.
  EXPECT_EQ(arena.storeText("repeated").view().data(), once.view().data());
}

TEST(GraphTest, LongTextsGetBlocksOfTheirOwn) {
  Graph graph;
  // A text of 1048576 bytes between two short ones; the short label stored after it must still
  // read back correctly.
  std::string big(1 << 20, 'x');
  graph.addLink(1, false, "a", false, 2);
  graph.addLink(1, false, big, false, 2);
  graph.addLink(1, false, "b", false, 2);
  EXPECT_EQ(graph.links()[1].label(), big);
  EXPECT_EQ(graph.links()[2].label(), "b");
}

}  // namespace
}  // namespace korvo
