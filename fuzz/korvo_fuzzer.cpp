// libFuzzer entry point: each input is a script of command texts and
// RecvString calls (see tests/differential_run.h for the format), carried
// out on a fresh registry and on the reference model side by side.
//
// Oracles: the sanitizers (any report, crash or hang is a finding), and the
// differential check after every step; a difference aborts with its
// description, so that libFuzzer keeps the input as a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "differential_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (auto difference = korvo::testing::findDifference(korvo::testing::readScript(input))) {
    std::fprintf(stderr, "korvo_fuzzer: the module and the reference differ at %s\n",
                 difference->c_str());
    std::abort();
  }
  return 0;
}
