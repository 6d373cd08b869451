// korvo_memory_probe: what the built module holds per link and per marker,
// read from outside as any host could: the process's resident (or private)
// memory and the heap in use, before and after loading the workload through
// SendString.
//
//   korvo_memory_probe --module=PATH [--links=1000000] [--label-size=N] [--peers]
//
// --label-size pads every label to N bytes; --peers adds SQLite's and BGL's
// figures for the same workload. One module load per process, so that no
// memory freed by an earlier load can hide the growth of a later one.
//
// Prints tab-separated rows: "memory", system, links, figure, value. The
// links are measured in the workload's graph; the markers, too few there to
// show through the arena's blocks, in a graph of their own that receives the
// workload's marker commands 100 times. The workload and its command texts
// are made before the first reading, so only the module's own allocations
// fall between two readings. On Linux the process figure is the resident set
// and the heap in use is glibc's mallinfo2 (arena and mmapped chunks); on
// Windows they are the commit charge (private bytes) and the sum of the busy
// blocks of every process heap.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/module_loader.h"
#include "workload.h"

#if defined(_WIN32)
#include <windows.h>
#include <psapi.h>
#else
#include <malloc.h>
#include <unistd.h>
#endif

#if KORVO_PROBE_PEERS
#include "bgl_peer.h"
#include "sqlite_peer.h"
#endif

namespace {

using korvo::bench::TextList;

#if defined(_WIN32)

const char* kSystem = "korvo_win32";
const char* kProcessFigure = "private";

std::size_t processBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                       sizeof counters);
  // PagefileUsage is the commit charge, the private bytes (Wine leaves
  // PrivateUsage at 0).
  return counters.PagefileUsage;
}

std::size_t heapInUse() {
  HANDLE heaps[256];
  const DWORD count = GetProcessHeaps(256, heaps);
  std::size_t busy = 0;
  for (DWORD i = 0; i < count && i < 256; ++i) {
    PROCESS_HEAP_ENTRY entry{};
    if (!HeapLock(heaps[i])) continue;
    while (HeapWalk(heaps[i], &entry)) {
      if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) busy += entry.cbData;
    }
    HeapUnlock(heaps[i]);
  }
  return busy;
}

#else

const char* kSystem = "korvo";
const char* kProcessFigure = "rss";

std::size_t processBytes() {
  long pages = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

std::size_t heapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

#endif

// Gives the heap's free memory back to the system first, so that what the
// module allocates next shows in the process figure instead of reusing pages
// that the workload's making left resident.
void releaseFreeMemory() {
#if !defined(_WIN32)
  malloc_trim(0);
#endif
}

struct Reading {
  std::size_t process = processBytes();
  std::size_t heap = heapInUse();
};

void row(const char* system, int links, const std::string& figure, double value) {
  std::printf("memory\t%s\t%d\t%s\t%.1f\n", system, links, figure.c_str(), value);
}

void perElement(const char* system, int links, const std::string& what, const Reading& before,
                const Reading& after, std::size_t count, const std::string& suffix) {
  const auto n = static_cast<double>(count);
  row(system, links, std::string(kProcessFigure) + "_bytes_per_" + what + suffix,
      (static_cast<double>(after.process) - static_cast<double>(before.process)) / n);
  row(system, links, "heap_bytes_per_" + what + suffix,
      (static_cast<double>(after.heap) - static_cast<double>(before.heap)) / n);
}

// The workload has too few markers to show through the arena's 1 MiB blocks,
// so they are measured in a graph of their own, sent this many times.
constexpr int kMarkerRepeats = 100;

// Loads the links of `commands` into a freshly loaded module and reports the
// growth per link; then the markers, repeated, into a new graph, and the
// growth per marker.
bool probeKorvo(const std::string& modulePath, const korvo::bench::Workload& w,
                const TextList& commands, const std::string& suffix) {
  korvo::ModuleLoader module;
  std::string error;
  if (!module.load(modulePath, &error)) {
    std::fprintf(stderr, "korvo_memory_probe: %s\n", error.c_str());
    return false;
  }
  KorvoSendStringFn send = module.sendString();
  send("new");
  releaseFreeMemory();
  const Reading start;
  for (std::size_t i = 0; i < w.links.size(); ++i) send(commands[i]);
  const Reading afterLinks;
  perElement(kSystem, w.linkCount, "link", start, afterLinks, w.links.size(), suffix);
  if (!suffix.empty()) return true;  // marker labels are not padded

  send("new");
  releaseFreeMemory();
  const Reading markersStart;
  for (int k = 0; k < kMarkerRepeats; ++k) {
    for (std::size_t i = w.links.size(); i < commands.size(); ++i) send(commands[i]);
  }
  const Reading afterMarkers;
  perElement(kSystem, w.linkCount, "marker", markersStart, afterMarkers,
             w.markers.size() * kMarkerRepeats, suffix);
  return true;
}

#if KORVO_PROBE_PEERS
void probePeers(const korvo::bench::Workload& w) {
  const auto links = static_cast<double>(w.linkCount);
  {
    const auto before = korvo::bench::SqlitePeer::memoryUsed();
    korvo::bench::SqlitePeer peer;
    peer.loadPrepared(w);
    const auto loaded = korvo::bench::SqlitePeer::memoryUsed();
    peer.createIndexes();
    const auto indexed = korvo::bench::SqlitePeer::memoryUsed();
    // Both tables, per link: the markers are under 1 % of the rows.
    row("sqlite", w.linkCount, "heap_bytes_per_element",
        static_cast<double>(loaded - before) / static_cast<double>(w.elementCount()));
    row("sqlite_index", w.linkCount, "heap_bytes_per_element",
        static_cast<double>(indexed - before) / static_cast<double>(w.elementCount()));
  }
  const korvo::bench::BglInput input(w);
  row("bgl_csr", w.linkCount, "heap_bytes_per_link",
      static_cast<double>(korvo::bench::bglHeldBytes(input, korvo::bench::BglLayout::kCompressedSparseRow,
                                                     heapInUse)) / links);
  row("bgl_adjlist", w.linkCount, "heap_bytes_per_link",
      static_cast<double>(korvo::bench::bglHeldBytes(input, korvo::bench::BglLayout::kAdjacencyList,
                                                     heapInUse)) / links);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  std::string modulePath = korvo::ModuleLoader::defaultModulePath();
  int links = 1000000;
  std::size_t labelSize = 0;
  bool peers = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--module=", 0) == 0) {
      modulePath = arg.substr(9);
    } else if (arg.rfind("--links=", 0) == 0) {
      links = std::atoi(arg.c_str() + 8);
    } else if (arg.rfind("--label-size=", 0) == 0) {
      labelSize = static_cast<std::size_t>(std::atoi(arg.c_str() + 13));
    } else if (arg == "--peers") {
      peers = true;
    } else {
      std::fprintf(stderr,
                   "usage: korvo_memory_probe [--module=PATH] [--links=N] [--label-size=N] "
                   "[--peers]\n");
      return 2;
    }
  }
  const korvo::bench::Workload w = korvo::bench::makeWorkload(links);
  if (labelSize == 0) {
    if (!probeKorvo(modulePath, w, w.korvoLoad, "")) return 1;
  } else {
    const TextList longLabels = korvo::bench::korvoLoadCommands(w, labelSize);
    if (!probeKorvo(modulePath, w, longLabels, "_label" + std::to_string(labelSize))) return 1;
  }
#if KORVO_PROBE_PEERS
  if (peers) probePeers(w);
#else
  (void)peers;
#endif
  return 0;
}
