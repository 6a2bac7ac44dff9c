#include "simulator/uniform_draw.h"

#include <unistd.h>

#include <cstdint>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "foundation/testing/forked_child.h"

namespace taviron {
namespace {

// Seeds made one after another in one thread, and in another thread, are
// all different (a repeat among these 40 has a chance of 2e-7).
TEST(MeasurementSeedTest, SeedsDifferWithinAThreadAndBetweenThreads) {
  std::set<uint32_t> seeds;
  for (int i = 0; i < 20; ++i) seeds.insert(MakeMeasurementSeed());
  std::thread other([&] {
    for (int i = 0; i < 20; ++i) seeds.insert(MakeMeasurementSeed());
  });
  other.join();
  EXPECT_EQ(seeds.size(), 40u);
}

// A process made by fork does not repeat its parent's seeds: the two seeds
// made right after the fork share their clock part's high bits, so words
// of the random device that repeated would leave their exclusive-or below
// 2^24. Three forks, each with a chance of 1/256 to pass that test by luck.
TEST(MeasurementSeedTest, AForkedChildDoesNotRepeatItsParentsSeeds) {
  if (kUnderThreadSanitizer) GTEST_SKIP() << "forks a process with threads";
  int repeated = 0;
  for (int fork_number = 0; fork_number < 3; ++fork_number) {
    MakeMeasurementSeed();  // this thread's words have started
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const int status = ExitStatusOfForkedChild([&] {
      const uint32_t seed = MakeMeasurementSeed();
      return ::write(pipe_ends[1], &seed, sizeof seed) == sizeof seed ? 0 : 1;
    });
    const uint32_t parent_seed = MakeMeasurementSeed();
    uint32_t child_seed = 0;
    const bool read = ::read(pipe_ends[0], &child_seed, sizeof child_seed) == sizeof child_seed;
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(read);
    if ((parent_seed ^ child_seed) < (1u << 24)) ++repeated;
  }
  EXPECT_LT(repeated, 3);
}

}  // namespace
}  // namespace taviron
