#include "foundation/testing/hang_guard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace taviron {

namespace {

// The test program reads TAVIRON_TEST_SLOWDOWN once, as the bounds it
// scales are first made: each setting is read by a program of its own,
// started with it (a death test's way, which re-executes the test program).
// A whole number from 1 to 1000 scales every bound, nothing is 1, and
// anything else ends the program naming it, rather than leaving the bounds
// set for another build.
TEST(HangGuardTest, TheSlowdownIsAWholeNumberFrom1To1000) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TestSlowdown();  // this program's own, read before the setting changes
  const char* const before = std::getenv("TAVIRON_TEST_SLOWDOWN");
  const std::string kept = before == nullptr ? "" : before;
  const struct {
    const char* setting;
    int slowdown;  // 0: refused
  } cases[] = {{"", 1}, {"3", 3}, {"1000", 1000}, {"3x", 0}, {"0", 0}, {"1001", 0}, {"-3", 0},
               {"1.5", 0}};
  for (const auto& c : cases) {
    setenv("TAVIRON_TEST_SLOWDOWN", c.setting, 1);
    if (c.slowdown > 0) {
      EXPECT_EXIT(std::_Exit(HangGuard(std::chrono::seconds(10)).count() == 10 * c.slowdown ? 0 : 1),
                  ::testing::ExitedWithCode(0), "")
          << "TAVIRON_TEST_SLOWDOWN=" << c.setting;
    } else {
      EXPECT_EXIT(std::_Exit(TestSlowdown()), ::testing::ExitedWithCode(2),
                  std::string("TAVIRON_TEST_SLOWDOWN=") + c.setting +
                      ": not a whole number from 1 to 1000")
          << "TAVIRON_TEST_SLOWDOWN=" << c.setting;
    }
  }
  if (before == nullptr) {
    unsetenv("TAVIRON_TEST_SLOWDOWN");
  } else {
    setenv("TAVIRON_TEST_SLOWDOWN", kept.c_str(), 1);
  }
}

}  // namespace

}  // namespace taviron
