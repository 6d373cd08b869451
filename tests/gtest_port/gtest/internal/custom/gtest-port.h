// GoogleTest's own customisation header, put ahead of Debian's empty one in
// the Windows tree: there GoogleTest is built without its thread support.
//
// Thread-safe GoogleTest on Windows starts a watcher thread in every test
// program at its first test, to free thread-local values when a thread ends.
// Wine cannot end a process while one of its threads is still starting: the
// program then dies of SIGSEGV after all its tests passed. A short test on a
// busy machine ends before its watcher has started, so the suite failed now
// and then. No test here makes assertions from a thread other than the main
// one (threads the tests start themselves are joined and assert nothing),
// which is all that the thread support is for.
//
// mingw's win32 thread model (the one that lets korvo.dll go without a
// threads runtime) also lacks std::mutex and std::condition_variable, which
// the thread support would be made of.
#ifndef KORVO_TESTS_GTEST_PORT_GTEST_INTERNAL_CUSTOM_GTEST_PORT_H_
#define KORVO_TESTS_GTEST_PORT_GTEST_INTERNAL_CUSTOM_GTEST_PORT_H_

#define GTEST_IS_THREADSAFE 0

namespace testing::internal {

// The owner of a Windows handle that GoogleTest's Windows death tests use.
// GoogleTest declares and defines it only along with its thread support;
// this is the same class, defined in gtest_port/auto_handle.cpp. A handle is
// void* here so that <windows.h> stays out of every test.
class AutoHandle {
 public:
  using Handle = void*;

  // Holds INVALID_HANDLE_VALUE: owns no handle.
  AutoHandle();
  // Owns `handle` (nullptr and INVALID_HANDLE_VALUE: none).
  explicit AutoHandle(Handle handle);
  AutoHandle(const AutoHandle&) = delete;
  AutoHandle& operator=(const AutoHandle&) = delete;
  ~AutoHandle();

  Handle Get() const;
  // Closes the handle owned so far and holds INVALID_HANDLE_VALUE.
  void Reset();
  // Closes the handle owned so far and owns `handle` instead; resetting to
  // the handle already owned is a fatal GoogleTest failure.
  void Reset(Handle handle);

 private:
  bool IsCloseable() const;

  Handle handle_;
};

}  // namespace testing::internal

#endif  // KORVO_TESTS_GTEST_PORT_GTEST_INTERNAL_CUSTOM_GTEST_PORT_H_
