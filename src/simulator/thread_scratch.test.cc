/*
 * Checks per-thread scratch: each thread gets its own object at first use, which is kept from use
 * to use and destroyed when the thread ends, and a second type of an already used kind is refused.
 */
#include "simulator/thread_scratch.h"

#include <atomic>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace taviron {
namespace {

// Atomic because each CountedScratch is destroyed in its own thread as that thread ends.
std::atomic<int> destroyed{0};

struct CountedScratch {
  static constexpr ScratchKind kKind = ScratchKind::kTwoSiteMatrix;
  ~CountedScratch() { ++destroyed; }
  int value = 0;
};

struct AnotherTypeOfTheSameKind {
  static constexpr ScratchKind kKind = ScratchKind::kTwoSiteMatrix;
};

TEST(ThreadScratchTest, EachThreadHasItsOwnMadeAtFirstUseAndDestroyedWithTheThread) {
  destroyed = 0;
  int* first = nullptr;
  int made_before = -1;
  int made_after = -1;
  std::thread thread([&] {
    made_before = ThreadScratchKindsMade();
    first = &ThreadScratch<CountedScratch>().value;
    ThreadScratch<CountedScratch>().value = 7;
    made_after = ThreadScratchKindsMade();
    EXPECT_EQ(&ThreadScratch<CountedScratch>().value, first);  // kept from use to use
    EXPECT_EQ(ThreadScratch<CountedScratch>().value, 7);
  });
  thread.join();
  EXPECT_EQ(made_before, 0);
  EXPECT_EQ(made_after, 1);
  // Join waits for the thread's end, when its set of items is deleted, so the count is already 1.
  EXPECT_EQ(destroyed.load(), 1);

  // A new thread makes a new object, so it reads 0 and not the 7 set above.
  std::thread other([&] { EXPECT_EQ(ThreadScratch<CountedScratch>().value, 0); });
  other.join();
  EXPECT_EQ(destroyed.load(), 2);
}

TEST(ThreadScratchTest, TwoTypesOfOneKindAreRefused) {
  std::thread thread([] {
    // Filling the slot first makes the second call find another type's tag there.
    ThreadScratch<CountedScratch>();
    EXPECT_THROW(ThreadScratch<AnotherTypeOfTheSameKind>(), std::logic_error);
  });
  thread.join();
}

}  // namespace
}  // namespace taviron
