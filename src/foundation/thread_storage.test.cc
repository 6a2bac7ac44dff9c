#include "foundation/thread_storage.h"

#include <atomic>
#include <cerrno>
#include <string>
#include <fstream>
#include <future>
#include <system_error>

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "foundation/memory_budget.h"
#include "foundation/testing/forked_child.h"
#include "foundation/testing/scoped_memory_budget.h"

namespace taviron {
namespace {

TEST(StartThreadWithClaimedStorageTest, ReturnsAfterTheStartWithoutWaitingForTheBody) {
  std::promise<void> go;
  std::shared_future<void> released = go.get_future().share();
  std::atomic<bool> body_ran{false};
  std::thread thread = StartThreadWithClaimedStorage([released, &body_ran] {
    released.wait();
    body_ran = true;
  });
  ASSERT_TRUE(thread.joinable());
  EXPECT_FALSE(body_ran.load());  // still held: the start did not wait for it
  go.set_value();
  thread.join();
  EXPECT_TRUE(body_ran.load());
}

// The address space the process maps now.
double MappedBytes() {
  std::ifstream statm("/proc/self/statm");
  double pages = 0;
  statm >> pages;
  return pages * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

// Lowers the soft address-space limit to what the process maps and `room`
// more; false when it cannot (a limit already lower).
bool LimitRoomTo(double room) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0) return false;
  const double wanted = MappedBytes() + room;
  if (limit.rlim_cur != RLIM_INFINITY && static_cast<double>(limit.rlim_cur) < wanted) return false;
  limit.rlim_cur = static_cast<rlim_t>(wanted);
  return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

// With the room gone between the starter's check and the new thread's claim
// (a program may lower its limit at any moment), the thread does not claim
// its storage, which would end the process, and never runs its body: the
// starter gets std::system_error, as when no thread can start at all.
TEST(StartThreadWithClaimedStorageTest, AThreadWithoutRoomForItsStorageEndsAndItsStarterIsTold) {
  if (MappedBytes() > 1e12) GTEST_SKIP() << "a sanitizer's address space: no limit fits";
  if (kUnderThreadSanitizer) GTEST_SKIP() << "threads in a forked child";
  const int status = ExitStatusOfForkedChild([] {
    rlimit saved{};
    if (::getrlimit(RLIMIT_AS, &saved) != 0 || !LimitRoomTo(512.0 * 1024)) return 1;
    if (ClaimThreadStorageIfRoom()) return 2;
    std::atomic<bool> body_ran{false};
    bool told = false;
    try {
      StartThreadWithClaimedStorage([&body_ran] { body_ran = true; }).join();
    } catch (const std::system_error&) {
      told = true;
    }
    if (!told || body_ran) return 3;
    if (::setrlimit(RLIMIT_AS, &saved) != 0) return 4;
    StartThreadWithClaimedStorage([&body_ran] { body_ran = true; }).join();
    return body_ran && ClaimThreadStorageIfRoom() ? 0 : 5;
  });
  EXPECT_EQ(status, 0);
}

// A thread start that failed for lack of memory or of what a thread takes is told as memory
// running short, naming the need when the budget is short of it; any other failure is left as
// it is, for its starter to rethrow.
TEST(RefuseThreadStartShortOfRoomTest, TellsALackOfMemoryAsSuchAndLeavesOtherFailures) {
  const auto refusal = [](int code) -> std::string {
    try {
      RefuseThreadStartShortOfRoom(std::system_error(code, std::generic_category()),
                                   "Starting a thread");
    } catch (const MemoryBudgetError& error) {
      return error.what();
    }
    return "returned";
  };
  EXPECT_EQ(refusal(EINVAL), "returned");
  EXPECT_EQ(refusal(EPERM), "returned");
  for (const int code : {EAGAIN, ENOMEM}) {
    {
      const ScopedMemoryBudget plenty(1e12, "the test's budget");
      EXPECT_EQ(refusal(code).rfind("Starting a thread failed: the system could not give a new "
                                    "thread its memory (",
                                    0),
                0u)
          << refusal(code);
    }
    const ScopedMemoryBudget short_of_room(1 << 20, "the test's budget");
    EXPECT_EQ(refusal(code).rfind("Starting a thread needs ", 0), 0u) << refusal(code);
    EXPECT_NE(refusal(code).find("(the test's budget)"), std::string::npos) << refusal(code);
  }
}

}  // namespace
}  // namespace taviron
