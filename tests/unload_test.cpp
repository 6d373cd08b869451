// Unloading the module gives back all the memory it took: the heap in use
// once a load, a heavy session and an unload are over is what it was after
// a bare load and unload (glibc's own count of bytes in use). glibc's
// per-thread cache keeps freed blocks counted as in use, so the test runs
// with it turned off (ctest sets GLIBC_TUNABLES=glibc.malloc.tcache_count=0).
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/module_loader.h"

namespace korvo {
namespace {

std::string modulePath() {
  const char* override = std::getenv("KORVO_MODULE");
  return override != nullptr ? override : KORVO_MODULE_PATH;
}

// Loads the module and, if `use`, fills two graphs, leaves query lines
// pending and a long reply in place; then unloads it.
void loadAndUnload(bool use) {
  platform::ModuleLoader module;
  std::string error;
  ASSERT_TRUE(module.load(modulePath(), &error)) << error;
  if (!use) return;
  KorvoSendStringFn send = module.sendString();
  for (int graph = 0; graph < 2; ++graph) {
    send("new");
    for (int i = 0; i < 5000; ++i) {
      const std::string unit = std::to_string(i);
      send(("NET(" + unit + ",-,\"a label long enough to need the heap " + unit + "\",>," +
            std::to_string(i + 1) + ")")
               .c_str());
      send(("MARKER(" + unit + ",-,m,-,value " + unit + ")").c_str());
    }
  }
  send(("NET(1,-," + std::string(200000, 'x') + ",-,2)").c_str());
  send("GETWAY(value 0,value 4999)");
  send("GETNET(,,,,)");
  for (int i = 0; i < 10; ++i) module.recvString()();
  module.unload();
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

TEST(UnloadTest, EveryCycleGivesBackItsMemory) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer's allocator keeps no glibc heap count";
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  if (tunables == nullptr || std::strstr(tunables, "glibc.malloc.tcache_count=0") == nullptr) {
    GTEST_SKIP() << "needs GLIBC_TUNABLES=glibc.malloc.tcache_count=0";
  }
  // The C library's list of exit handlers grows by a few bytes with each of
  // the first loads of any library that has static destructors, until its
  // freed slots are reused; bare loads fill it first.
  for (int cycle = 0; cycle < 64; ++cycle) loadAndUnload(false);
  const std::size_t inUse = mallinfo2().uordblks;
  for (int cycle = 1; cycle <= 3; ++cycle) {
    loadAndUnload(true);
    EXPECT_EQ(mallinfo2().uordblks, inUse) << "after heavy use number " << cycle;
  }
}

}  // namespace
}  // namespace korvo
