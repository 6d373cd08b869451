// korvo_memory_probe: what the built module holds per link and per marker,
// read from outside as any host could: the process's resident (or private)
// memory and the heap in use, before and after loading the workload through
// SendString.
//
//   korvo_memory_probe --module=PATH [--links=1000000] [--label-size=N] [--peers]
//                      [--spread] [--shape=NAME]
//
// --label-size pads every label to N bytes; --peers adds SQLite's and BGL's
// figures for the same workload; --spread probes the same graph with its
// units spread over the 32-bit range (system "korvo_spread" or
// "korvo_win32_spread"); --shape probes only the GETWAY peak of one worst
// shape of the path search (workload.h) at --links. One module load per process, so that no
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
//
// getway_peak_per_link is the high-water mark of the heap during one GETWAY
// far command (GETWAY(A,F) on the workload's graph, markers included) minus
// the heap in use right before it, per link; getway_near_peak_per_link the
// same for GETWAY(A,B), getway_mid_peak_per_link for GETWAY(A,M),
// getway_SHAPE_peak_per_link for a shape's question.
// Neither reading above can see a peak, so every allocation of the module is
// counted as it happens: on Linux the probe defines malloc, free, calloc,
// realloc and the aligned forms itself (the module's calls, operator new's
// included, bind to the executable's definitions first) and passes them on to
// glibc's; on Windows it rewrites the module's import table entries for
// msvcrt's malloc, free, calloc and realloc to counting wrappers. Each counts
// the usable size of the blocks (malloc_usable_size, _msize), so allocator
// rounding is in.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "platform/module_loader.h"
#include "workload.h"

#if defined(_WIN32)
// windows.h first, in a block of its own that include sorting keeps: psapi.h
// uses its types.
#  include <windows.h>

#  include <psapi.h>
#else
#  include <malloc.h>
#  include <unistd.h>
#endif

#if KORVO_PROBE_PEERS
#  include "bgl_peer.h"
#  include "sqlite_peer.h"
#endif

namespace {

// Heap bytes in use by counted allocations, and their high-water mark.
std::atomic<std::int64_t> countedInUse{0};
std::atomic<std::int64_t> countedPeak{0};

void countAllocated(std::size_t bytes) {
  const std::int64_t now = countedInUse += static_cast<std::int64_t>(bytes);
  std::int64_t peak = countedPeak.load(std::memory_order_relaxed);
  while (now > peak && !countedPeak.compare_exchange_weak(peak, now)) {
  }
}

void countFreed(std::size_t bytes) { countedInUse -= static_cast<std::int64_t>(bytes); }

// Starts a new high-water mark at what is in use now, and returns that.
std::int64_t restartPeak() {
  const std::int64_t now = countedInUse.load();
  countedPeak.store(now);
  return now;
}

}  // namespace

#if !defined(_WIN32)
// The counting allocator for the whole process (see the file comment).
extern "C" {
void* __libc_malloc(std::size_t);
void __libc_free(void*);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);

void* malloc(std::size_t size) {
  void* p = __libc_malloc(size);
  if (p != nullptr) countAllocated(malloc_usable_size(p));
  return p;
}
void free(void* p) {
  if (p != nullptr) countFreed(malloc_usable_size(p));
  __libc_free(p);
}
void* calloc(std::size_t count, std::size_t size) {
  void* p = __libc_calloc(count, size);
  if (p != nullptr) countAllocated(malloc_usable_size(p));
  return p;
}
void* realloc(void* old, std::size_t size) {
  const std::size_t before = old != nullptr ? malloc_usable_size(old) : 0;
  void* p = __libc_realloc(old, size);
  if (p != nullptr) {
    countFreed(before);
    countAllocated(malloc_usable_size(p));
  } else if (size == 0) {
    countFreed(before);
  }
  return p;
}
void* memalign(std::size_t alignment, std::size_t size) {
  void* p = __libc_memalign(alignment, size);
  if (p != nullptr) countAllocated(malloc_usable_size(p));
  return p;
}
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  void* p = memalign(alignment, size);
  if (p == nullptr) return 12;  // ENOMEM
  *out = p;
  return 0;
}
}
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

void* countingMalloc(std::size_t size) {
  void* p = std::malloc(size);
  if (p != nullptr) countAllocated(_msize(p));
  return p;
}
void countingFree(void* p) {
  if (p != nullptr) countFreed(_msize(p));
  std::free(p);
}
void* countingCalloc(std::size_t count, std::size_t size) {
  void* p = std::calloc(count, size);
  if (p != nullptr) countAllocated(_msize(p));
  return p;
}
void* countingRealloc(void* old, std::size_t size) {
  const std::size_t before = old != nullptr ? _msize(old) : 0;
  void* p = std::realloc(old, size);
  if (p != nullptr) {
    countFreed(before);
    countAllocated(_msize(p));
  } else if (size == 0) {
    countFreed(before);
  }
  return p;
}

// Points the module's imports of msvcrt's heap functions at the counting
// wrappers; returns how many it rewrote.
int countModuleAllocations(const char* moduleName) {
  auto* base = reinterpret_cast<unsigned char*>(GetModuleHandleA(moduleName));
  if (base == nullptr) return 0;
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return 0;
  struct Hook {
    const char* name;
    void* wrapper;
  };
  const Hook hooks[] = {{"malloc", reinterpret_cast<void*>(&countingMalloc)},
                        {"free", reinterpret_cast<void*>(&countingFree)},
                        {"calloc", reinterpret_cast<void*>(&countingCalloc)},
                        {"realloc", reinterpret_cast<void*>(&countingRealloc)}};
  int rewritten = 0;
  for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       d->Name != 0; ++d) {
    if (_stricmp(reinterpret_cast<const char*>(base + d->Name), "msvcrt.dll") != 0) continue;
    auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      for (const Hook& hook : hooks) {
        if (std::strcmp(reinterpret_cast<const char*>(byName->Name), hook.name) != 0) continue;
        DWORD protection = 0;
        VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection);
        slots->u1.Function = reinterpret_cast<decltype(slots->u1.Function)>(hook.wrapper);
        VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
        ++rewritten;
      }
    }
  }
  return rewritten;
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

#if !defined(_WIN32)
// Every allocation in the process is counted already.
int countModuleAllocations(const char*) { return 1; }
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

bool loadModule(korvo::platform::ModuleLoader& module, const std::string& path) {
  std::string error;
  if (module.load(path, &error)) return true;
  std::fprintf(stderr, "korvo_memory_probe: %s\n", error.c_str());
  return false;
}

// The heap's high-water mark during `command` above what was in use before
// it, in bytes; the reply goes to `*reply`. False when the module's
// allocations cannot be counted.
bool wayPeak(korvo::platform::ModuleLoader& module, const char* command, std::int64_t* peak,
             std::string* reply) {
  if (countModuleAllocations(korvo::platform::ModuleLoader::moduleFileName()) == 0) {
    std::fprintf(stderr, "korvo_memory_probe: cannot count the module's allocations\n");
    return false;
  }
  const std::int64_t before = restartPeak();
  module.sendString()(command);
  *peak = countedPeak.load() - before;
  *reply = module.recvString()();
  return true;
}

// One GETWAY on `w`, which the module holds: its peak per link as `figure`,
// after the answer is checked to have `units` units.
bool wayRow(korvo::platform::ModuleLoader& module, const char* system,
            const korvo::bench::Workload& w, const char* command, std::size_t units,
            const std::string& figure) {
  std::int64_t peak = 0;
  std::string reply;
  if (!wayPeak(module, command, &peak, &reply)) return false;
  const std::size_t answered = reply == "NOWAY" ? 0 : korvo::bench::parseChain(reply).size();
  if (answered != units || (units == 0 && reply != "NOWAY")) {
    std::fprintf(stderr, "korvo_memory_probe: %s answered \"%.40s\" (%zu units), not %zu units\n",
                 command, reply.c_str(), answered, units);
    return false;
  }
  row(system, w.linkCount, figure, static_cast<double>(peak) / static_cast<double>(w.links.size()));
  return true;
}

// Loads a worst shape and reports its GETWAY peak per link.
bool probeShape(const std::string& modulePath, const korvo::bench::Shape& shape,
                const char* system) {
  korvo::platform::ModuleLoader module;
  if (!loadModule(module, modulePath)) return false;
  KorvoSendStringFn send = module.sendString();
  send("new");
  const TextList& commands = shape.graph.korvoLoad;
  for (std::size_t i = 0; i < commands.size(); ++i) send(commands[i]);
  const std::string command = "GETWAY(A," + shape.goal + ")";
  return wayRow(module, system, shape.graph, command.c_str(),
                static_cast<std::size_t>(shape.answerUnits),
                "getway_" + shape.name + "_peak_per_link");
}

// Loads the links of `commands` into a freshly loaded module and reports the
// growth per link; then the markers, repeated, into a new graph, and the
// growth per marker.
bool probeKorvo(const std::string& modulePath, const korvo::bench::Workload& w,
                const TextList& commands, const std::string& suffix, const char* system) {
  korvo::platform::ModuleLoader module;
  if (!loadModule(module, modulePath)) return false;
  KorvoSendStringFn send = module.sendString();
  send("new");
  releaseFreeMemory();
  const Reading start;
  for (std::size_t i = 0; i < w.links.size(); ++i) send(commands[i]);
  const Reading afterLinks;
  perElement(system, w.linkCount, "link", start, afterLinks, w.links.size(), suffix);
  if (!suffix.empty()) return true;  // marker labels are not padded

  // The GETWAY far, near and mid commands on the whole workload graph.
  for (std::size_t i = w.links.size(); i < commands.size(); ++i) send(commands[i]);
  if (!wayRow(module, system, w, "GETWAY(A,F)", static_cast<std::size_t>(w.farUnits),
              "getway_peak_per_link") ||
      !wayRow(module, system, w, "GETWAY(A,B)", static_cast<std::size_t>(w.nearUnits),
              "getway_near_peak_per_link") ||
      !wayRow(module, system, w, "GETWAY(A,M)", static_cast<std::size_t>(w.midUnits),
              "getway_mid_peak_per_link")) {
    return false;
  }

  send("new");
  releaseFreeMemory();
  const Reading markersStart;
  for (int k = 0; k < kMarkerRepeats; ++k) {
    for (std::size_t i = w.links.size(); i < commands.size(); ++i) send(commands[i]);
  }
  const Reading afterMarkers;
  perElement(system, w.linkCount, "marker", markersStart, afterMarkers,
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
      static_cast<double>(korvo::bench::bglHeldBytes(
          input, korvo::bench::BglLayout::kCompressedSparseRow, heapInUse)) /
          links);
  row("bgl_adjlist", w.linkCount, "heap_bytes_per_link",
      static_cast<double>(
          korvo::bench::bglHeldBytes(input, korvo::bench::BglLayout::kAdjacencyList, heapInUse)) /
          links);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  std::string modulePath = korvo::platform::ModuleLoader::defaultModulePath();
  int links = 1000000;
  std::size_t labelSize = 0;
  bool peers = false;
  bool spread = false;
  std::string shapeName;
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
    } else if (arg == "--spread") {
      spread = true;
    } else if (arg.rfind("--shape=", 0) == 0) {
      shapeName = arg.substr(8);
    } else {
      std::fprintf(stderr,
                   "usage: korvo_memory_probe [--module=PATH] [--links=N] [--label-size=N] "
                   "[--peers] [--spread] [--shape=NAME]\n");
      return 2;
    }
  }
  const std::string system = std::string(kSystem) + (spread ? "_spread" : "");
  if (!shapeName.empty()) {
    try {
      korvo::bench::Shape shape = korvo::bench::makeShape(shapeName, links);
      if (spread) shape = korvo::bench::spreadShape(shape);
      return probeShape(modulePath, shape, system.c_str()) ? 0 : 1;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "korvo_memory_probe: %s\n", e.what());
      return 2;
    }
  }
  // The packed graph is gone before the first reading.
  using korvo::bench::makeWorkload;
  const korvo::bench::Workload w =
      spread ? korvo::bench::spreadUnits(makeWorkload(links)) : makeWorkload(links);
  if (labelSize == 0) {
    if (!probeKorvo(modulePath, w, w.korvoLoad, "", system.c_str())) return 1;
  } else {
    const TextList longLabels = korvo::bench::korvoLoadCommands(w, labelSize);
    if (!probeKorvo(modulePath, w, longLabels, "_label" + std::to_string(labelSize),
                    system.c_str())) {
      return 1;
    }
  }
#if KORVO_PROBE_PEERS
  if (peers) probePeers(w);
#else
  (void)peers;
#endif
  return 0;
}
