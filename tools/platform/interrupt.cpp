#include "platform/interrupt.h"

#include <atomic>
#include <cstdio>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <signal.h>
#endif

namespace korvo::platform {
namespace {

// Lock-free, so that a signal handler may set it.
std::atomic<bool> gInterrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

#if defined(_WIN32)
BOOL WINAPI onControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  gInterrupted.store(true);
  return TRUE;
}
#else
void onInterrupt(int) { gInterrupted.store(true); }
#endif

}  // namespace

void catchInterrupts() {
#if defined(_WIN32)
  SetConsoleCtrlHandler(onControl, TRUE);
#else
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a waiting read returns with EINTR
  sigaction(SIGINT, &action, nullptr);
#endif
}

bool interruptPending() { return gInterrupted.load(); }

bool takeInterrupt() {
  if (!gInterrupted.exchange(false)) return false;
  std::clearerr(stdout);
  return true;
}

}  // namespace korvo::platform
