// The Windows handle owner of GoogleTest's death tests, for GoogleTest built
// without its thread support in the Windows tree (see
// gtest/internal/custom/gtest-port.h); it behaves as GoogleTest's own.
#include "gtest/internal/custom/gtest-port.h"

#include <windows.h>

#include "gtest/internal/gtest-port.h"

namespace testing::internal {

AutoHandle::AutoHandle() : handle_(INVALID_HANDLE_VALUE) {}

AutoHandle::AutoHandle(Handle handle) : handle_(handle) {}

AutoHandle::~AutoHandle() { Reset(); }

AutoHandle::Handle AutoHandle::Get() const { return handle_; }

void AutoHandle::Reset() { Reset(INVALID_HANDLE_VALUE); }

void AutoHandle::Reset(Handle handle) {
  if (handle_ != handle) {
    if (IsCloseable()) {
      ::CloseHandle(handle_);
    }
    handle_ = handle;
  } else {
    GTEST_CHECK_(!IsCloseable())
        << "Resetting a valid handle to itself is likely a programmer error "
           "and thus not allowed.";
  }
}

bool AutoHandle::IsCloseable() const {
  return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE;
}

}  // namespace testing::internal
