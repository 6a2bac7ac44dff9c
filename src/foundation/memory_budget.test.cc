/*
 * Checks the measured budget against the machine, and the refusal text. The helpers recompute half
 * of the physical memory and the mapped bytes apart from the module. They lower RLIMIT_AS to see
 * the budget follow it, check that only sizes above the budget throw, and show that a
 * ScopedMemoryBudget replaces the measurement until it is destroyed.
 */
#include "foundation/memory_budget.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <new>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "foundation/testing/scoped_memory_budget.h"

namespace taviron {

namespace {

double HalfPhysicalMemory() {
  return static_cast<double>(::sysconf(_SC_PHYS_PAGES)) *
         static_cast<double>(::sysconf(_SC_PAGESIZE)) / 2;
}

// The address space the process maps now.
double MappedBytes() {
  // The first field of statm is the total program size in pages.
  std::ifstream statm("/proc/self/statm");
  double pages = 0;
  statm >> pages;
  return pages * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

TEST(MemoryBudgetTest, IsAtMostHalfThePhysicalMemory) {
  const MemoryBudget budget = CurrentMemoryBudget();
  EXPECT_GT(budget.bytes, 0);
  EXPECT_LE(budget.bytes, HalfPhysicalMemory());
  EXPECT_NE(std::string(budget.limit).find("memory"), std::string::npos);
}

TEST(MemoryBudgetTest, FollowsALoweredAddressSpaceLimit) {
  // Sanitizer builds map terabytes of shadow memory: no limit fits there.
  const double mapped = MappedBytes();
  if (mapped > 1e12) GTEST_SKIP() << "the process maps " << mapped << " bytes";
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_AS, &saved), 0);
  // 512 MiB above what the process maps now, so the measured budget should come out near 512 MiB.
  const double room = 512.0 * (1 << 20);
  rlimit lowered = saved;
  lowered.rlim_cur = static_cast<rlim_t>(mapped + room);
  // The test only lowers the soft limit, never raises it.
  if (saved.rlim_cur != RLIM_INFINITY && saved.rlim_cur < lowered.rlim_cur) {
    GTEST_SKIP() << "the limit is already lower";
  }
  ASSERT_EQ(::setrlimit(RLIMIT_AS, &lowered), 0);
  const MemoryBudget budget = CurrentMemoryBudget();
  std::string refusal;
  try {
    // 2e9 bytes is well above the roughly 512 MiB room, so this throws, and MemorySizeText writes
    // it as "2.0 GB".
    RequireWithinBudget("A run of 1000000000 shots", 2e9);
  } catch (const std::bad_alloc& e) {
    refusal = e.what();
  }
  // Restored before any check, so that failure messages and later tests allocate under the
  // original limit.
  ASSERT_EQ(::setrlimit(RLIMIT_AS, &saved), 0);
  // The 1 MiB slack covers the mapping measured here differing from the module's reading. The
  // lower bound leaves room for what the process maps in between.
  EXPECT_LE(budget.bytes, room + (1 << 20));
  EXPECT_GT(budget.bytes, room / 2);
  EXPECT_STREQ(budget.limit, "the room left under the address-space limit");
  EXPECT_EQ(refusal.rfind("A run of 1000000000 shots needs 2.0 GB, more than the ", 0), 0u)
      << refusal;
  // The room is below 1 GB, so the budget is written in MB.
  EXPECT_NE(refusal.find(" MB (the room left under the address-space limit) that this "
                         "machine can give"),
            std::string::npos)
      << refusal;
}

TEST(MemoryBudgetTest, RefusesOnlyWhatIsAboveTheBudget) {
  EXPECT_NO_THROW(RequireWithinBudget("A small readout", 1e6));
  EXPECT_THROW(RequireWithinBudget("An exabyte", 1e18), MemoryBudgetError);
  EXPECT_EQ(MemorySizeText(1.5e9), "1.5 GB");
  // 299.2e6 / 1e6 = 299.2, and ceil rounds it up to 300.
  EXPECT_EQ(MemorySizeText(299.2e6), "300 MB");
}

TEST(MemoryBudgetTest, ATestMaySetTheBudgetForAWhile) {
  {
    const ScopedMemoryBudget budget(1e6, "the budget of this test");
    EXPECT_EQ(CurrentMemoryBudget().bytes, 1e6);
    try {
      RequireWithinBudget("A small readout", 2e6);
      ADD_FAILURE() << "2 MB accepted under a budget of 1 MB";
    } catch (const MemoryBudgetError& e) {
      // 2e6 and 1e6 print as 2 MB and 1 MB, and the limit text is the scope's own.
      EXPECT_STREQ(e.what(), "A small readout needs 2 MB, more than the 1 MB (the budget of "
                             "this test) that this machine can give");
    }
  }
  // Measured again once the test's budget is gone.
  EXPECT_STRNE(CurrentMemoryBudget().limit, "the budget of this test");
}

}  // namespace

}  // namespace taviron
