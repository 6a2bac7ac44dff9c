#ifndef TAVIRON_SIMULATOR_TESTING_BOUNDED_WAIT_H
#define TAVIRON_SIMULATOR_TESTING_BOUNDED_WAIT_H

// Test-only: waits for other threads that end. A test that waits for work
// on another thread (a call that the seats admit, threads making calls)
// waits at most kLongestWait, far beyond any wait of a sound run, even on
// a busy machine and in a sanitizer's build; past it the test program ends
// at once, naming the test, what it waited for and how long. A thread stuck
// in a wait can be neither joined nor left running while the test's objects
// go, so a fault that makes a wait last for ever fails its test with that
// message instead of stalling the run. Whatever else a test checks, its
// assertions check: the bound only turns a hang into a failure.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/testing/hang_guard.h"

namespace taviron {

// The longest wait. The slowest honest one, 8 threads making 50 calls each
// through the seats at once, takes under a second on an idle machine and
// up to 33 s for its four cases in a release build on six processors that
// 18 spinning processes and two builds kept busy (a load of 40 on eight);
// a call left alone takes milliseconds.
// Read from the environment as the program starts, and constant from then on.
inline const std::chrono::seconds kLongestWait = HangGuard(std::chrono::seconds(200));

// Ends the test program: "<Suite>.<Test>: waited 200 s for <what>".
[[noreturn]] inline void GiveUpWaiting(const std::string& what,
                                       std::chrono::seconds waited = kLongestWait) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::fprintf(stderr, "%s.%s: waited %lld s for %s; giving up\n",
               test == nullptr ? "?" : test->test_suite_name(), test == nullptr ? "?" : test->name(),
               static_cast<long long>(waited.count()), what.c_str());
  std::fflush(nullptr);
  std::_Exit(1);
}

// The result of `work`, run on a thread of its own and waited for at most
// `limit` (kLongestWait, or a shorter bound of a test whose waits are all
// short); what it throws is thrown here.
template <typename Work>
auto FinishedWithin(const std::string& what, std::chrono::seconds limit, Work&& work) {
  auto result = std::async(std::launch::async, std::forward<Work>(work));
  if (result.wait_for(limit) != std::future_status::ready) GiveUpWaiting(what, limit);
  return result.get();
}

template <typename Work>
auto FinishedWithin(const std::string& what, Work&& work) {
  return FinishedWithin(what, kLongestWait, std::forward<Work>(work));
}

// Threads that a test starts and then waits for, all within kLongestWait
// of the start of the wait (Join, or the destructor when a failed assertion
// left the test first); what one of them throws is thrown by Join.
class BoundedThreads {
 public:
  explicit BoundedThreads(std::string what) : what_(std::move(what)) {}
  ~BoundedThreads() { WaitForAll(); }
  BoundedThreads(const BoundedThreads&) = delete;
  BoundedThreads& operator=(const BoundedThreads&) = delete;

  template <typename Work>
  void Start(Work&& work) {
    threads_.push_back(std::async(std::launch::async, std::forward<Work>(work)));
  }

  void Join() {
    WaitForAll();
    std::vector<std::future<void>> ended = std::move(threads_);
    threads_.clear();
    for (std::future<void>& thread : ended) thread.get();
  }

 private:
  void WaitForAll() const {
    const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
    for (const std::future<void>& thread : threads_) {
      if (thread.wait_until(deadline) != std::future_status::ready) GiveUpWaiting(what_);
    }
  }

  std::string what_;
  std::vector<std::future<void>> threads_;
};

}  // namespace taviron

#endif
