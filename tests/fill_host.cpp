// A 32-bit Windows host that fills korvo.dll until memory is gone.
//
//   korvo_fill_host [--min-links=N] [--way-links=N] [--max-links=N] [--high-links=N]
//
// The host's chain workload: `new`, MARKER S on unit 1, G on unit 1000, H on
// unit 3000000, P on 5 and Q on 7; --high-links links (100,000 by default)
// among units from 2*10^9 up, apart from the chain, so that the unit numbers
// span most of the 32-bit range; then NET(i,-,e,>,i+1) for i = 1, 2, ...;
// every million links GETNET(i+1,,,,) checks that the last one was stored.
// Checked, each printed as a "fill:" line with its figures:
// - at --way-links links (50 million by default) GETWAY(S,H) answers the
//   exact chain 1,2,...,3000000;
// - on the graph filled to its limit, the near question GETWAY(P,Q) answers
//   5,6,7: a search costs what it touches, not what the graph holds;
// - links stop being stored only when the address space is really used up
//   (its largest free region and its free total are small then, not a
//   power-of-two count with room left), and at least --min-links were stored;
// - afterwards every command still answers, what cannot be stored is
//   ignored without harm, `new` works, and once the host gives back memory of
//   its own a NET in the new graph is stored;
// - FreeLibrary gives the heap back, and a reloaded module starts clean and
//   stores links again.
// The exit status is 0 when every check passed. Built twice by
// tests/windows_tests.cmake: plain, and large-address-aware.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "korvo/korvo.h"
#include "windows_dll.h"

namespace {

using korvo::testing::crtHeapInUse;
using korvo::testing::dllPath;
using korvo::testing::LoadedDll;

constexpr long long kMillion = 1000000;
constexpr std::int32_t kGoalUnit = 3000000;
// The links apart from the chain join units of kHighUnit .. kHighUnit + 2 *
// their count.
constexpr long long kHighUnit = 2000000000;
constexpr std::size_t kMiB = std::size_t{1} << 20;
// Room the host keeps for itself while filling, given back after the stop.
constexpr std::size_t kHostReserve = 32 * kMiB;
// At the stop, the address space counts as used up when no free region is
// larger than this (a chunk or heap segment could not be placed)...
constexpr std::size_t kMaxFreeRegionAtStop = 16 * kMiB;
// ...and all that is not committed (free, or reserved and unused: Wine keeps
// much of the address space reserved for itself until something asks for
// it; the host's own room counts here too) is below this.
constexpr std::size_t kMaxUncommittedAtStop = 160 * kMiB;
// FreeLibrary must bring the heap in use and the committed memory back to
// within this of the start.
constexpr std::size_t kHeapSlack = kMiB;
constexpr std::size_t kCommitSlack = 16 * kMiB;

int gFailures = 0;

void check(bool ok, const char* what, const std::string& detail = {}) {
  std::printf("fill: %s %s%s%s\n", ok ? "ok  " : "FAIL", what, detail.empty() ? "" : ": ",
              detail.c_str());
  std::fflush(stdout);
  if (!ok) ++gFailures;
}

std::string mib(std::size_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / kMiB);
  return text;
}

struct AddressSpace {
  std::size_t freeTotal = 0;
  std::size_t largestFree = 0;
  std::size_t committed = 0;
  std::size_t reserved = 0;  // reserved, not committed
  std::size_t uncommitted() const { return freeTotal + reserved; }
};

// Walks the whole user address space with VirtualQuery.
AddressSpace addressSpace() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  AddressSpace space;
  auto* at = static_cast<char*>(info.lpMinimumApplicationAddress);
  auto* const end = static_cast<char*>(info.lpMaximumApplicationAddress);
  MEMORY_BASIC_INFORMATION region;
  while (at < end && VirtualQuery(at, &region, sizeof region) == sizeof region) {
    if (region.State == MEM_FREE) {
      space.freeTotal += region.RegionSize;
      if (region.RegionSize > space.largestFree) space.largestFree = region.RegionSize;
    } else if (region.State == MEM_COMMIT) {
      space.committed += region.RegionSize;
    } else {
      space.reserved += region.RegionSize;
    }
    at = static_cast<char*>(region.BaseAddress) + region.RegionSize;
  }
  return space;
}

std::string describe(const AddressSpace& space) {
  return "largest free region " + mib(space.largestFree) + ", free in all " + mib(space.freeTotal) +
         ", reserved " + mib(space.reserved) + ", committed " + mib(space.committed);
}

// GETNET(unit,,,,): the count, with the result lines read and dropped.
long long linksAt(const LoadedDll& dll, long long unit) {
  const long long count = std::atoll(dll.ask("GETNET(" + std::to_string(unit) + ",,,,)").c_str());
  for (long long i = 0; i < count; ++i) dll.recv();
  return count;
}

// Link i (i -> i+1) is stored when unit i+1 has a link from i.
bool stored(const LoadedDll& dll, long long i) {
  const long long count =
      std::atoll(dll.ask("GETNET(" + std::to_string(i + 1) + ",<,,-,)").c_str());
  std::string line;
  for (long long k = 0; k < count; ++k) line = dll.recv();
  return count == 1 && line == "\"e\"," + std::to_string(i);
}

std::string netCommand(long long i) {
  char text[48];
  std::snprintf(text, sizeof text, "NET(%lld,-,e,>,%lld)", i, i + 1);
  return text;
}

// GETWAY(S,H) on the chain: exactly 1,2,...,3000000.
void checkWay(const LoadedDll& dll, long long links) {
  const std::string before = dll.recv();
  const DWORD start = GetTickCount();
  const std::string reply = dll.ask("GETWAY(S,H)");
  const DWORD took = GetTickCount() - start;
  std::string want;
  want.reserve(24 * kMiB);
  for (std::int32_t u = 1; u <= kGoalUnit; ++u) {
    if (u > 1) want.push_back(',');
    want += std::to_string(u);
  }
  std::string detail =
      "on " + std::to_string(links) + " chain links, " + std::to_string(took) + " ms";
  if (reply == before) {
    detail += ", the reply was left unchanged (GETWAY's working data did not fit)";
  } else if (reply != want) {
    detail += ", reply (" + std::to_string(reply.size()) + " bytes) begins \"" +
              reply.substr(0, 40) + "\"";
  }
  check(reply == want, "GETWAY(S,H) answers the chain 1..3000000", detail);
}

// `count` links among the units from kHighUnit up, with arrows, none of them
// reaching the chain.
void sendHighLinks(const LoadedDll& dll, long long count) {
  std::uint32_t state = 12345;
  const auto below = [&state](long long n) {
    state = state * 1664525u + 1013904223u;  // a small LCG: the same links every run
    return static_cast<long long>(state >> 8) % n;
  };
  char text[64];
  for (long long k = 0; k < count; ++k) {
    const long long from = kHighUnit + below(2 * count), to = kHighUnit + below(2 * count);
    std::snprintf(text, sizeof text, "NET(%lld,-,e,>,%lld)", from, to);
    dll.send(text);
  }
}

// GETWAY(P,Q) on the full graph: 5,6,7 from the chain's first links.
void checkNearWay(const LoadedDll& dll) {
  const std::string before = dll.ask("getActivNumber");
  const DWORD start = GetTickCount();
  const std::string reply = dll.ask("GETWAY(P,Q)");
  const DWORD took = GetTickCount() - start;
  std::string detail = std::to_string(took) + " ms";
  if (reply == before) {
    detail += ", the reply was left unchanged (GETWAY's working data did not fit)";
  } else if (reply != "5,6,7") {
    detail += ", answered \"" + reply.substr(0, 40) + "\"";
  }
  check(reply == "5,6,7", "GETWAY(P,Q) answers 5,6,7 at full memory", detail);
}

long long argument(int argc, char** argv, const char* name, long long fallback) {
  const std::size_t length = std::strlen(name);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], name, length) == 0 && argv[i][length] == '=') {
      return std::atoll(argv[i] + length + 1);
    }
  }
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const long long minLinks = argument(argc, argv, "--min-links", 50 * kMillion);
  const long long wayLinks = argument(argc, argv, "--way-links", 50 * kMillion);
  const long long highLinks = argument(argc, argv, "--high-links", 100000);
  const long long maxLinks = argument(argc, argv, "--max-links", 2000 * kMillion);

  const AddressSpace atStart = addressSpace();
  std::printf("fill: address space at start: %s\n", describe(atStart).c_str());
  const std::size_t heapAtStart = crtHeapInUse();

  LoadedDll dll;
  if (!dll.ready()) {
    check(false, "korvo.dll loads", dllPath());
    return 1;
  }
  // The host's own room, kept out of the module's reach while it fills.
  void* hostReserve = VirtualAlloc(nullptr, kHostReserve, MEM_RESERVE, PAGE_NOACCESS);

  const DWORD fillStart = GetTickCount();
  dll.send("new");
  dll.send("MARKER(1,-,m,-,S)");
  dll.send("MARKER(1000,-,m,-,G)");
  dll.send("MARKER(3000000,-,m,-,H)");
  dll.send("MARKER(5,-,m,-,P)");
  dll.send("MARKER(7,-,m,-,Q)");
  sendHighLinks(dll, highLinks);
  long long lastChecked = 0;  // every link up to here is known stored
  long long sent = 0;
  bool full = false;
  while (!full && sent < maxLinks) {
    for (long long k = 0; k < kMillion; ++k) dll.send(netCommand(++sent));
    if (stored(dll, sent)) {
      lastChecked = sent;
      if (sent == wayLinks) checkWay(dll, sent);
    } else {
      full = true;
    }
  }
  // The exact count: links are stored in order until the first one that is not.
  long long low = lastChecked, high = sent;  // stored(low) holds, stored(high) does not
  if (!full) low = high = sent;
  while (high - low > 1) {
    const long long middle = low + (high - low) / 2;
    (stored(dll, middle) ? low : high) = middle;
  }
  const long long storedLinks = low;
  const AddressSpace atStop = addressSpace();
  const double seconds = (GetTickCount() - fillStart) / 1000.0;
  std::printf("fill: links stored: %lld (%.1f s); at the stop: %s\n", storedLinks, seconds,
              describe(atStop).c_str());

  check(full, "links stop being stored before --max-links");
  check(storedLinks >= minLinks, "enough links stored",
        std::to_string(storedLinks) + " stored, at least " + std::to_string(minLinks) + " wanted");
  if (wayLinks > storedLinks) check(false, "GETWAY(S,H) checked", "the graph never reached it");
  const bool powerOfTwo = (storedLinks & (storedLinks - 1)) == 0;
  check(atStop.largestFree <= kMaxFreeRegionAtStop &&
            atStop.uncommitted() <= kMaxUncommittedAtStop && !powerOfTwo,
        "links stop only when the address space is used up",
        "largest free region " + mib(atStop.largestFree) + " (at most " +
            mib(kMaxFreeRegionAtStop) + "), not committed in all " + mib(atStop.uncommitted()) +
            " (at most " + mib(kMaxUncommittedAtStop) + ")");
  for (long long i = storedLinks + 1; i <= storedLinks + 1000; ++i) dll.send(netCommand(i));
  const bool unchanged =
      !stored(dll, storedLinks + 1) && stored(dll, storedLinks) && stored(dll, 1);

  // Everything answers at full memory.
  check(unchanged, "NET that cannot be stored is ignored, earlier links intact");
  check(linksAt(dll, 1) == 1, "GETNET(1,,,,) answers at full memory");
  check(dll.ask("getActivNumber") == "1", "getActivNumber answers at full memory");
  check(dll.ask("HELP").rfind("FUNCTIONS", 0) == 0, "HELP answers at full memory");
  checkNearWay(dll);
  const std::string way = dll.ask("GETWAY(S,H)");
  std::printf("fill: GETWAY(S,H) at full memory: reply of %zu bytes\n", way.size());
  dll.send("new");
  check(dll.ask("getActivNumber") == "2", "new at full memory makes graph 2 active");
  dll.send("NET(1,-,e,>,2)");
  linksAt(dll, 2);  // stored or not, it answers

  // The host gives back its room: a new graph stores links again.
  VirtualFree(hostReserve, 0, MEM_RELEASE);
  dll.send("new");
  dll.send("NET(1,-,e,>,2)");
  check(dll.ask("getActivNumber") == "3" && stored(dll, 1),
        "with room given back, new works and NET is stored in the new graph");

  // FreeLibrary gives the memory back; a reloaded module starts clean.
  check(dll.unload(), "FreeLibrary");
  const std::size_t heapAfter = crtHeapInUse();
  const AddressSpace afterUnload = addressSpace();
  std::printf("fill: after FreeLibrary: heap in use %s (%s at start); %s\n", mib(heapAfter).c_str(),
              mib(heapAtStart).c_str(), describe(afterUnload).c_str());
  check(heapAfter <= heapAtStart + kHeapSlack &&
            afterUnload.committed <= atStart.committed + kCommitSlack,
        "FreeLibrary gives the memory back",
        "committed " + mib(afterUnload.committed) + ", " + mib(atStart.committed) + " at start");
  if (!dll.load()) {
    check(false, "korvo.dll loads again");
    return 1;
  }
  check(dll.ask("getActivNumber") == "0", "the reloaded module starts clean");
  dll.send("new");
  const long long again = 4 * kMillion;
  for (long long i = 1; i <= again; ++i) dll.send(netCommand(i));
  check(stored(dll, again) && dll.ask("getActivNumber") == "1",
        "the reloaded module stores links again", std::to_string(again) + " links");
  dll.unload();

  std::printf("fill: %s, %lld links stored\n", gFailures == 0 ? "PASSED" : "FAILED", storedLinks);
  return gFailures == 0 ? 0 : 1;
}
