// A plain 32-bit Windows host of korvo.dll, without the shared module loader:
// LoadLibraryA on the DLL next to this program, GetProcAddress by the two
// undecorated names, the transcripts replayed through the resolved pointers,
// and FreeLibrary followed by a new LoadLibraryA back to the load state, with
// all the memory of the unloaded module given back.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "korvo/korvo.h"
#include "transcript.h"
#include "windows_dll.h"

namespace korvo {
namespace {

using korvo::testing::crtHeapInUse;
using korvo::testing::dllPath;
using korvo::testing::LoadedDll;

// How far the stack pointer moved over a call of `send` that pushed one
// argument: -4 when the caller pops it (cdecl), 0 when the callee did.
std::intptr_t stackMoveOverCall(KorvoSendStringFn send, const char* text) {
  std::intptr_t moved;
  asm volatile(
      "movl %%esp, %%esi\n\t"
      "pushl %[text]\n\t"
      "call *%[send]\n\t"
      "movl %%esp, %%eax\n\t"
      "subl %%esi, %%eax\n\t"
      "movl %%esi, %%esp"
      : "=&a"(moved)
      : [send] "r"(send), [text] "r"(text)
      : "esi", "ecx", "edx", "memory", "cc");
  return moved;
}

TEST(WindowsHostTest, ResolvesExactlyTheUndecoratedNames) {
  LoadedDll dll;
  ASSERT_TRUE(dll.ready()) << "cannot load " << dllPath() << ": error " << GetLastError();
  const char* absent[] = {"DllMain",     "_SendString",  "SendString@4",
                          "_RecvString", "RecvString@0", "sendstring"};
  for (const char* name : absent) {
    SCOPED_TRACE(name);
    EXPECT_EQ(GetProcAddress(dll.module(), name), nullptr);
  }
}

TEST(WindowsHostTest, SendStringIsCdecl) {
  LoadedDll dll;
  ASSERT_TRUE(dll.ready());
  EXPECT_EQ(stackMoveOverCall(dll.sendFn(), "new"), -4);
  dll.send("getActivNumber");
  EXPECT_EQ(dll.recv(), "1");
}

TEST(WindowsHostTest, FreshLoadAnswersEmptyText) {
  LoadedDll dll;
  ASSERT_TRUE(dll.ready());
  const char* reply = dll.recvFn()();
  ASSERT_NE(reply, nullptr);
  EXPECT_STREQ(reply, "");
  dll.send("getActivNumber");
  EXPECT_EQ(dll.recv(), "0");
}

TEST(WindowsHostTest, FreeLibraryThenLoadLibraryStartsFromLoadState) {
  LoadedDll first;
  ASSERT_TRUE(first.ready());
  for (const char* command : {"new", "new", "NET(1,-,a,>,2)", "MARKER(1,-,m,-,A)", "GETNET(,,,,)"})
    first.send(command);
  EXPECT_EQ(first.recv(), "1");
  first.unload();
  EXPECT_EQ(GetModuleHandleA("korvo.dll"), nullptr) << "FreeLibrary left the DLL loaded";

  LoadedDll second;
  ASSERT_TRUE(second.ready());
  EXPECT_EQ(second.recv(), "");
  second.send("getActivNumber");
  EXPECT_EQ(second.recv(), "0");
  second.send("new");
  second.send("GETNET(,,,,)");
  EXPECT_EQ(second.recv(), "0");
}

TEST(WindowsHostTest, FreeLibraryGivesBackAllMemory) {
  { LoadedDll warmUp; }  // the loader's and the C runtime's one-time allocations
  std::size_t before = crtHeapInUse();
  std::size_t peak = 0;
  for (int cycle = 0; cycle < 8; ++cycle) {
    LoadedDll dll;
    ASSERT_TRUE(dll.ready());
    dll.send("new");
    char command[64];
    for (int i = 0; i < 5000; ++i) {
      std::snprintf(command, sizeof command, "NET(%d,-,road,>,%d)", i, i + 1);
      dll.send(command);
    }
    peak = std::max(peak, crtHeapInUse());
  }
  std::size_t after = crtHeapInUse();
  ASSERT_GT(peak, before + 5000 * 4 * sizeof(void*)) << "the graph is not on this heap";
  EXPECT_LT(after, before + 1024) << "8 loads: " << before << " bytes in use before, " << after
                                  << " after";
}

DWORD WINAPI sendFromThread(LPVOID parameter) {
  static_cast<const LoadedDll*>(parameter)->send("new");
  return 0;
}

TEST(WindowsHostTest, ThreadNotificationsLeaveTheStateAlone) {
  LoadedDll dll;
  ASSERT_TRUE(dll.ready());
  dll.send("new");
  HANDLE thread = CreateThread(nullptr, 0, sendFromThread, &dll, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  dll.send("getActivNumber");
  EXPECT_EQ(dll.recv(), "2");
}

class WindowsHostTranscriptTest : public ::testing::TestWithParam<testing::TranscriptCase> {};

TEST_P(WindowsHostTranscriptTest, Replays) {
  LoadedDll dll;  // loaded afresh for every case
  ASSERT_TRUE(dll.ready()) << "cannot load " << dllPath() << ": error " << GetLastError();
  testing::replayTranscript(
      GetParam(), [&](const char* text) { dll.send(text); }, [&] { return dll.recv(); });
}

INSTANTIATE_TEST_SUITE_P(Transcripts, WindowsHostTranscriptTest,
                         ::testing::ValuesIn(testing::loadAllTranscripts()),
                         testing::TranscriptCaseName());

}  // namespace
}  // namespace korvo
