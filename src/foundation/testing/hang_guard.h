#ifndef TAVIRON_FOUNDATION_TESTING_HANG_GUARD_H
#define TAVIRON_FOUNDATION_TESTING_HANG_GUARD_H

// Test-only: how long a test waits for something that ends before it calls
// the wait a hang. Such a bound exists only to turn a hang into a named
// failure, never to time honest work, so each is a base chosen for a release
// build on a busy machine (about ten times the slowest honest wait seen
// there) times the slowdown of the build under test: the whole number in
// TAVIRON_TEST_SLOWDOWN, which the scripts of the sanitizer builds raise, 1
// when it is unset. The Python tests read the same setting
// (tests/hang_guard.py), and CTest's timeout of each test is scaled by it
// when the tree is configured.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace taviron {

// TAVIRON_TEST_SLOWDOWN, read once; a value that is not a whole number from
// 1 to 1000 ends the test program with a message naming it, rather than
// leaving the bounds set for another build.
inline int TestSlowdown() {
  static const int slowdown = [] {
    const char* text = std::getenv("TAVIRON_TEST_SLOWDOWN");
    if (text == nullptr || *text == '\0') return 1;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 1 || value > 1000) {
      std::fprintf(stderr, "TAVIRON_TEST_SLOWDOWN=%s: not a whole number from 1 to 1000\n", text);
      std::fflush(nullptr);
      std::_Exit(2);
    }
    return static_cast<int>(value);
  }();
  return slowdown;
}

// A hang guard of `base` (set for a release build) in the build under test.
inline std::chrono::seconds HangGuard(std::chrono::seconds base) {
  return base * TestSlowdown();
}

}  // namespace taviron

#endif
