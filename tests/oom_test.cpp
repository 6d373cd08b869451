// Out-of-memory injection: a command stream is run once to count its heap
// allocations, then once for every k up to that count with the k-th
// allocation failing (std::bad_alloc, or null from the nothrow forms). The
// streams are one built to reach every allocating path, every transcript
// case and every fuzzer seed.
//
// After each failure the run goes on to the end of the stream and must agree
// with the reference model, in which the command that met the failure had no
// effect at all ("new" uses up its number and makes it active with no graph
// behind it): every later answer, the pending texts, the active number and
// every graph's elements (compared before each "new" and at the end) are the
// model's. No exception may leave sendCommand or recvString (both are
// noexcept: one that tried would end the program), and once the registry is
// destroyed every allocation made for it has been freed.
//
// A byte budget instead (allocations fail once the bytes in use would pass
// it) shows the path search answering with less memory than its fast way
// takes.
//
// This executable replaces the global operator new and delete, so it is a
// program of its own.
#include <gtest/gtest.h>

#include <malloc.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "channel_reference.h"
#include "differential_run.h"
#include "interface/dispatcher.h"
#include "registry/graph_registry.h"
#include "search/way_search.h"
#include "test_support.h"
#include "transcript.h"

namespace {

// The allocation accounting. Only allocations made while `gTracking` is on
// are counted, failed or matched against their frees; the test turns it on
// around the registry's own work only.
bool gTracking = false;
long long gCount = 0;     // allocations attempted while tracking
long long gFailAt = 0;    // the attempt that fails; 0 for none
long long gLive = 0;      // successful allocations minus frees while tracking
long long gCurrentK = 0;  // for the message of a terminate
std::size_t gCurrentStep = 0;
// Bytes in use by allocations made while tracking, their high-water mark,
// and the budget that they may not pass (negative: none).
long long gLiveBytes = 0;
long long gPeakBytes = 0;
long long gBudget = -1;

void* allocate(std::size_t size, std::size_t align, bool nothrow) {
  if (gTracking) {
    ++gCount;
    const bool overBudget = gBudget >= 0 && gLiveBytes + static_cast<long long>(size) > gBudget;
    if (gCount == gFailAt || overBudget) {
      if (nothrow) return nullptr;
      throw std::bad_alloc();
    }
  }
  if (size == 0) size = 1;
  void* block = nullptr;
  if (align <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
    block = std::malloc(size);
  } else {
    block = std::aligned_alloc(align, (size + align - 1) / align * align);
  }
  if (block == nullptr) {
    if (nothrow) return nullptr;
    throw std::bad_alloc();
  }
  if (gTracking) {
    ++gLive;
    gLiveBytes += static_cast<long long>(malloc_usable_size(block));
    gPeakBytes = std::max(gPeakBytes, gLiveBytes);
  }
  return block;
}

void release(void* block) noexcept {
  if (block == nullptr) return;
  if (gTracking) {
    --gLive;
    gLiveBytes -= static_cast<long long>(malloc_usable_size(block));
  }
  std::free(block);
}

constexpr std::size_t kPlain = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

}  // namespace

void* operator new(std::size_t size) { return allocate(size, kPlain, false); }
void* operator new[](std::size_t size) { return allocate(size, kPlain, false); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size, kPlain, true);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size, kPlain, true);
}
void* operator new(std::size_t size, std::align_val_t align) {
  return allocate(size, static_cast<std::size_t>(align), false);
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return allocate(size, static_cast<std::size_t>(align), false);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<std::size_t>(align), true);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<std::size_t>(align), true);
}
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete(void* block, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  release(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  release(block);
}

namespace korvo {
namespace {

using testing::ScriptStep;

// Turns the accounting on for one scope.
class Tracked {
 public:
  Tracked() { gTracking = true; }
  ~Tracked() { gTracking = false; }
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
};

ScriptStep sendStep(std::string text) { return {ScriptStep::Kind::kSend, std::move(text), 1}; }
ScriptStep recvStep(std::size_t count = 1) { return {ScriptStep::Kind::kRecv, "", count}; }

// A stream that reaches every allocating path: help, graphs (and more than
// one), elements with plain, quoted and escaped texts that outgrow the
// arena's first blocks and the lists' first capacity, a command text too
// long to keep the buffer for, every query with its pending texts, GETWAY
// with a chain, malformed commands, and unit and graph numbers.
std::vector<ScriptStep> commandStream() {
  std::vector<ScriptStep> steps = {
      sendStep("HELP"),
      recvStep(),
      sendStep("HELP:new"),
      recvStep(),
      sendStep("GETNET(,,,,)"),
      recvStep(),
      sendStep("GETWAY(A,B)"),
      recvStep(),
      sendStep("NET(1,-,lost,>,2)"),
      sendStep("getNewUnitNumber"),
      recvStep(),
      sendStep("new"),
      sendStep("getActivNumber"),
      recvStep(),
      sendStep("NET(1,-,road,>,2)"),
      sendStep(R"(NET(2,-,"a \"quoted\" label, with escapes \\ and more",>,3))"),
      sendStep("MARKER(1,-,city,-,Amsterdam)"),
      sendStep(R"(MARKER(3,<,"c\\d",>,"Berlin \"B\" and a longer value"))"),
  };
  for (int i = 0; i < 40; ++i) {
    const std::string unit = std::to_string(3 + i);
    const std::string next = std::to_string(4 + i);
    steps.push_back(sendStep("NET(" + unit + ",-,link number " + unit +
                             " with a label long enough for the heap,>," + next + ")"));
    steps.push_back(sendStep("MARKER(" + next + ",-,m,-,value " + next + ")"));
  }
  const std::vector<ScriptStep> rest = {
      sendStep("MARKER(43,-,city,-,Dover)"),
      sendStep("getNewUnitNumber"),
      recvStep(),
      sendStep("GETNET(,,,,)"),
      recvStep(44),
      sendStep("GETNET(2,,,,)"),
      recvStep(3),
      sendStep(R"(GETNET(,,"road",,))"),
      recvStep(2),
      sendStep(R"(GETNET(,,"a \"quoted\" label, with escapes \\ and more",,))"),
      recvStep(2),
      sendStep("GETMARKER(,,,,)"),
      recvStep(5),
      sendStep(R"(GETMARKER(,,,,"Berlin \"B\" and a longer value"))"),
      recvStep(2),
      sendStep("GETMARKER(3,,\"c\\\\d\",,)"),
      recvStep(2),
      sendStep("GETWAY(Amsterdam,Dover)"),
      recvStep(),
      sendStep("GETWAY(\"Amsterdam\",\"Berlin \\\"B\\\" and a longer value\")"),
      recvStep(),
      sendStep("GETWAY(Dover,Amsterdam)"),
      recvStep(),
      sendStep("GETWAY(Amsterdam,nowhere)"),
      recvStep(),
      sendStep("NET(70,-," + std::string(70000, 'x') + ",>,71)"),
      sendStep("MARKER(71,-,m," + std::string(300, 'y') + ",-,\"" + std::string(5000, 'z') + "\")"),
      sendStep("NET(1,-,\"unterminated"),
      sendStep("MARKER(1,-,a,-,b"),
      sendStep("GETNET(,,,)"),
      sendStep("GETWAY(\"A"),
      sendStep("GETNET(70,,,,)"),
      recvStep(2),
      sendStep("new"),
      sendStep("getActivNumber"),
      recvStep(),
      sendStep("GETMARKER(,,,,)"),
      recvStep(),
      sendStep("NET(5,-,e,>,6)"),
      sendStep("NET(7,<,e,-,6)"),
      sendStep("NET(6,-,e,>,8)"),
      sendStep("MARKER(5,-,m,-,S)"),
      sendStep("MARKER(8,-,m,-,T)"),
      sendStep("GETWAY(S,T)"),
      recvStep(),
      sendStep("getNewUnitNumber"),
      recvStep(),
      sendStep("new"),
      sendStep("getActivNumber"),
      recvStep(),
      sendStep("MARKER(1,-,m,-,v)"),
      sendStep("GETMARKER(,,,,v)"),
      recvStep(2),
      sendStep("getNewUnitNumber"),
      recvStep(),
  };
  steps.insert(steps.end(), rest.begin(), rest.end());
  return steps;
}

// One run of a stream with allocation `failAt` failing (0: none), on a
// fresh registry and the model side by side, step by step.
class FailingRun {
 public:
  FailingRun(const std::vector<ScriptStep>& steps, long long failAt)
      : steps_(steps), failAt_(failAt) {
    gCount = 0;
    gLive = 0;
    gFailAt = failAt;
    gCurrentK = failAt;
    registry_.emplace();  // allocates nothing itself
  }

  // Carries out step `i` on both sides and compares them; returns what went
  // wrong, or none.
  std::optional<std::string> step(std::size_t i) {
    gCurrentStep = i;
    const ScriptStep& current = steps_[i];
    if (isNew(current)) {
      if (auto difference = compareActiveGraph(*registry_, model_)) return where(i) + *difference;
    }
    const long long before = gCount;
    std::vector<std::string> received;
    if (auto problem = runOnModule(current, &received)) return where(i) + *problem;
    const bool failedHere = !failed_ && failAt_ != 0 && before < failAt_ && gCount >= failAt_;
    auto problem = failedHere ? takeFailure(current) : runOnModel(current, received);
    if (!problem) problem = testing::compareState(*registry_, model_);
    if (problem) return where(i) + *problem;
    return std::nullopt;
  }

  // After the last step: the graphs agree, an allocation did fail, and
  // destroying the registry frees all it allocated. `*attempts` receives the
  // allocations tried.
  std::optional<std::string> finish(long long* attempts) {
    if (auto difference = compareActiveGraph(*registry_, model_)) {
      return where(steps_.size() - 1) + *difference;
    }
    {
      Tracked tracked;
      registry_.reset();
    }
    *attempts = gCount;
    const std::string k = "k=" + std::to_string(failAt_) + ": ";
    if (failAt_ != 0 && !failed_) return k + "no allocation failed";
    if (gLive != 0) {
      return k + std::to_string(gLive) + " allocations not freed once the registry was destroyed";
    }
    return std::nullopt;
  }

 private:
  static bool isNew(const ScriptStep& step) {
    return step.kind == ScriptStep::Kind::kSend && step.text == "new";
  }

  std::string where(std::size_t step) const {
    return "k=" + std::to_string(failAt_) + ", step " + std::to_string(step + 1) + " (" +
           testing::printable(steps_[step].text) + "): ";
  }

  // The module's side, counted; the texts RecvString returns are copied into
  // `*received` untracked, while they are valid.
  std::optional<std::string> runOnModule(const ScriptStep& step,
                                         std::vector<std::string>* received) {
    if (step.kind == ScriptStep::Kind::kSend) {
      Tracked tracked;
      sendCommand(*registry_, step.text.c_str());
      return std::nullopt;
    }
    for (std::size_t n = 0; n < step.count; ++n) {
      const char* text = nullptr;
      {
        Tracked tracked;
        text = registry_->recvString();
      }
      if (text == nullptr) return "RecvString returned null";
      received->emplace_back(text);
    }
    return std::nullopt;
  }

  // The model's side of a step in which the allocation failed: the command
  // had no effect, but for "new" using up its number. RecvString must not
  // allocate at all.
  std::optional<std::string> takeFailure(const ScriptStep& step) {
    failed_ = true;
    if (step.kind == ScriptStep::Kind::kRecv) return "RecvString allocated";
    if (step.text == "new") model_.newWithoutGraph();
    return std::nullopt;
  }

  // The model's side of a step that met no failure; texts received are
  // compared with the model's.
  std::optional<std::string> runOnModel(const ScriptStep& step,
                                        const std::vector<std::string>& received) {
    if (step.kind == ScriptStep::Kind::kSend) {
      const bool modelled = model_.wayIsModelled(step.text);
      model_.send(step.text);
      if (!modelled) model_.setReply(registry_->reply());  // see differential_run.h
      return std::nullopt;
    }
    for (const std::string& text : received) {
      std::string expected = model_.recv();
      if (text != expected) {
        return "RecvString returned \"" + testing::printable(text) + "\" instead of \"" +
               testing::printable(expected) + "\"";
      }
    }
    return std::nullopt;
  }

  const std::vector<ScriptStep>& steps_;
  const long long failAt_;
  std::optional<GraphRegistry> registry_;
  testing::ReferenceChannel model_;
  bool failed_ = false;
};

// One run of the stream with allocation `failAt` failing (0: none). Returns
// what went wrong, or none; `*attempts` receives the allocations tried.
std::optional<std::string> runStream(const std::vector<ScriptStep>& steps, long long failAt,
                                     long long* attempts) {
  FailingRun run(steps, failAt);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (auto problem = run.step(i)) return problem;
  }
  return run.finish(attempts);
}

void reportTerminate() {
  std::fprintf(stderr, "oom_test: terminate with k=%lld at step %zu\n", gCurrentK,
               gCurrentStep + 1);
  std::abort();
}

// Runs `steps` once for every allocation they make, that allocation
// failing; returns how many there were.
long long failEachAllocation(const std::vector<ScriptStep>& steps) {
  std::set_terminate(reportTerminate);
  long long total = 0;
  if (auto problem = runStream(steps, 0, &total)) {
    ADD_FAILURE() << "without a failure: " << *problem;
    return 0;
  }
  int failures = 0;
  for (long long k = 1; k <= total; ++k) {
    long long attempts = 0;
    if (auto problem = runStream(steps, k, &attempts)) {
      ADD_FAILURE() << *problem;
      if (++failures == 10) break;
    }
  }
  return total;
}

TEST(OutOfMemoryTest, EveryAllocationOfAStreamMayFail) {
  const long long total = failEachAllocation(commandStream());
  EXPECT_GT(total, 200) << "the stream should reach many allocations";
  std::printf("oom_test: %lld allocations, each made to fail once\n", total);
}

// The same for every transcript case and every fuzzer seed.
struct NamedScript {
  std::string name;
  std::vector<ScriptStep> steps;
};

void PrintTo(const NamedScript& script, std::ostream* os) { *os << script.name; }

std::vector<NamedScript> storedScripts() {
  std::vector<NamedScript> scripts;
  for (const testing::TranscriptCase& testCase : testing::loadAllTranscripts()) {
    NamedScript script{"transcript_" + testCase.name, {}};
    for (const testing::TranscriptStep& step : testCase.steps) {
      script.steps.push_back(step.kind == testing::TranscriptStep::Kind::kSend ? sendStep(step.text)
                                                                               : recvStep());
    }
    scripts.push_back(std::move(script));
  }
  std::vector<std::filesystem::path> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(KORVO_FUZZ_SEED_DIR)) {
    seeds.push_back(entry.path());
  }
  std::sort(seeds.begin(), seeds.end());
  for (const auto& path : seeds) {
    std::ifstream in(path, std::ios::binary);
    std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    scripts.push_back({"seed_" + path.stem().string(), testing::readScript(input)});
  }
  return scripts;
}

class OutOfMemoryScriptTest : public ::testing::TestWithParam<NamedScript> {};

TEST_P(OutOfMemoryScriptTest, EveryAllocationMayFail) {
  if (GetParam().steps.empty()) GTEST_SKIP() << "no steps";
  const long long total = failEachAllocation(GetParam().steps);
  ::testing::Test::RecordProperty("allocations", std::to_string(total));
}

INSTANTIATE_TEST_SUITE_P(Stored, OutOfMemoryScriptTest, ::testing::ValuesIn(storedScripts()),
                         [](const ::testing::TestParamInfo<NamedScript>& info) {
                           std::string name;
                           for (char c : info.param.name) {
                             bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                          (c >= '0' && c <= '9');
                             name.push_back(plain ? c : '_');
                           }
                           return name;
                         });

// The graph's storage on its own, grown past several chunks of every list
// and several growths of their chunk tables and of the arena: each
// allocation that one addLink or addMarker makes is made to fail in turn,
// and after each failure the graph must be exactly as it was; then the call
// is made again with the next allocation failing, until it goes through.
// Returns how many failures were injected.
template <typename Add>
long long addWithEachAllocationFailing(Graph& graph, const Add& add) {
  long long injected = 0;
  for (long long k = 1;; ++k) {
    const std::size_t links = graph.links().size();
    const std::size_t keys = graph.linkKeys().size();
    const std::size_t markers = graph.markers().size();
    const std::size_t textBytes = graph.textBytes();
    const std::int64_t nextUnit = graph.nextUnitNumber();
    gCount = 0;
    gFailAt = k;
    bool threw = false;
    {
      Tracked tracked;
      try {
        add(graph);
      } catch (const std::bad_alloc&) {
        threw = true;
      }
    }
    gFailAt = 0;
    if (!threw) {
      EXPECT_LT(gCount, k) << "a failed allocation went unnoticed";
      return injected;
    }
    ++injected;
    EXPECT_EQ(graph.links().size(), links);
    EXPECT_EQ(graph.linkKeys().size(), keys);
    EXPECT_EQ(graph.markers().size(), markers);
    EXPECT_EQ(graph.textBytes(), textBytes);
    EXPECT_EQ(graph.nextUnitNumber(), nextUnit);
    if (::testing::Test::HasFailure()) return injected;
  }
}

TEST(OutOfMemoryTest, StorageGrowsAllOrNothing) {
  // Labels: a few repeated (found among the recent texts), one new per
  // element, and now and then one long enough for an arena block of its own.
  auto label = [](int i) {
    if (i % 97 == 0) return std::string(300000 + i, 'L');
    if (i % 3 == 0) return "unique " + std::to_string(i);
    return "e" + std::to_string(i % 5);
  };
  const int links = 6 * static_cast<int>(Graph::LinkKeyList::kChunkSize) + 11;
  const int markers = 6 * static_cast<int>(Graph::MarkerList::kChunkSize) + 5;
  Graph expected;
  std::optional<Graph> graph;
  graph.emplace();
  gLive = 0;
  long long injected = 0;
  for (int i = 0; i < links || i < markers; ++i) {
    const std::string text = label(i);
    if (i < links) {
      expected.addLink(i, i % 2 == 0, text, i % 3 == 0, i + 1);
      injected += addWithEachAllocationFailing(
          *graph, [&](Graph& g) { g.addLink(i, i % 2 == 0, text, i % 3 == 0, i + 1); });
    }
    if (i < markers) {
      expected.addMarker(i, false, "m", true, text);
      injected += addWithEachAllocationFailing(
          *graph, [&](Graph& g) { g.addMarker(i, false, "m", true, text); });
    }
    if (::testing::Test::HasFailure()) FAIL() << "at element " << i;
  }
  EXPECT_EQ(testing::renderGraph(*graph), testing::renderGraph(expected));
  for (std::size_t i = 0; i < graph->links().size(); ++i) {
    ASSERT_EQ(&graph->links()[i].key(), &graph->linkKeys()[i]);
  }
  {
    Tracked tracked;
    graph.reset();
  }
  EXPECT_EQ(gLive, 0) << "blocks of the graph not freed with it";
  EXPECT_GT(injected, 40) << "the storage should have grown many times";
  std::printf("oom_test: %lld storage allocations made to fail\n", injected);
}

// The grouping by tail hashes a long chain's spread unit numbers in order
// (about 26 bytes a link with its groups and wave) unless that memory cannot
// be had; then it ranks them (about 14) and still answers. With less room
// than that the search fails whole and gives back all it took.
TEST(OutOfMemoryTest, PathSearchRanksItsUnitsWhenShortOfMemory) {
  constexpr std::int64_t kLinks = 100000;
  const auto spread = [](std::int64_t i) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(i) * 2654435761u);
  };
  Graph graph;
  std::vector<std::int32_t> chain;
  for (std::int64_t i = 0; i < kLinks; ++i) {
    graph.addLink(spread(i), false, "e", true, spread(i + 1));
    chain.push_back(spread(i));
  }
  chain.push_back(spread(kLinks));
  graph.addMarker(spread(0), false, "m", false, "S");
  graph.addMarker(spread(kLinks), false, "m", false, "G");

  // What the search takes with no budget: more than the ranked case's room.
  gLiveBytes = 0;
  gPeakBytes = 0;
  {
    Tracked tracked;
    EXPECT_EQ(findWay(graph, "S", "G").chain, chain);
  }
  constexpr long long kRankedRoom = 20 * kLinks;
  EXPECT_GT(gPeakBytes, kRankedRoom) << "the units in order should not fit the ranked case";

  struct Case {
    const char* name;
    long long budget;
    bool answers;
  };
  const Case cases[] = {
      {"room for the units in order", 40 * kLinks, true},
      {"room for them ranked only", kRankedRoom, true},
      {"room for neither", 6 * kLinks, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gLiveBytes = 0;
    gBudget = c.budget;
    bool failed = false;
    bool exact = false;
    {
      Tracked tracked;
      try {
        // The answer is compared and freed while tracked.
        const WaySearchResult result = findWay(graph, "S", "G");
        exact = result.outcome == WayOutcome::kFound && result.chain == chain;
      } catch (const std::bad_alloc&) {
        failed = true;
      }
      gBudget = -1;
    }
    EXPECT_EQ(failed, !c.answers);
    EXPECT_EQ(exact, c.answers);
    EXPECT_EQ(gLiveBytes, 0) << "the search kept memory";
  }
}

// The failing "new" itself: the number is used up and active, no graph
// stands behind it, and the next "new" brings a graph again.
TEST(OutOfMemoryTest, NewWithoutMemory) {
  for (long long k = 1;; ++k) {
    std::optional<GraphRegistry> registry;
    registry.emplace();
    sendCommand(*registry, "new");
    gCount = 0;
    gLive = 0;
    gFailAt = k;
    {
      Tracked tracked;
      sendCommand(*registry, "new");
    }
    const bool failed = gCount >= k;
    gFailAt = 0;
    if (!failed) break;  // every allocation of "new" has been made to fail
    SCOPED_TRACE("allocation " + std::to_string(k) + " of new");
    EXPECT_EQ(registry->activeGraphNumber(), 2);
    EXPECT_EQ(registry->activeGraph(), nullptr);
    for (const char* command : {"getActivNumber", "NET(1,-,a,>,2)", "GETNET(,,,,)"}) {
      sendCommand(*registry, command);
    }
    EXPECT_EQ(std::string(registry->recvString()), "0");  // no graph: GETNET answers "0"
    sendCommand(*registry, "getActivNumber");
    EXPECT_EQ(std::string(registry->recvString()), "2");
    sendCommand(*registry, "getNewUnitNumber");
    EXPECT_EQ(std::string(registry->recvString()), "");
    sendCommand(*registry, "new");
    sendCommand(*registry, "getActivNumber");
    EXPECT_EQ(std::string(registry->recvString()), "3");
    ASSERT_NE(registry->activeGraph(), nullptr);
    EXPECT_TRUE(registry->activeGraph()->links().empty());
  }
}

}  // namespace
}  // namespace korvo
