// GoogleTest's own customisation header, put ahead of Debian's empty one in
// the Windows tree. mingw's win32 thread model (the one that lets korvo.dll
// go without a threads runtime) has no std::mutex or std::condition_variable,
// which GoogleTest's Notification is made of; this Notification takes their
// place. GoogleTest uses it only to start its own helper threads, which these
// tests never do, so a spinning wait is enough.
#ifndef KORVO_TESTS_GTEST_PORT_GTEST_INTERNAL_CUSTOM_GTEST_PORT_H_
#define KORVO_TESTS_GTEST_PORT_GTEST_INTERNAL_CUSTOM_GTEST_PORT_H_

#include <atomic>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing::internal {

class Notification {
 public:
  Notification() = default;
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  // Lets every thread waiting on this notification go on.
  void Notify() { notified_.store(true, std::memory_order_release); }

  // Returns once Notify has been called.
  void WaitForNotification() {
    while (!notified_.load(std::memory_order_acquire)) {
    }
  }

 private:
  std::atomic<bool> notified_{false};
};

}  // namespace testing::internal

#endif  // KORVO_TESTS_GTEST_PORT_GTEST_INTERNAL_CUSTOM_GTEST_PORT_H_
