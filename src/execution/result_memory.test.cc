#include "execution/result_memory.h"

#include <string>

#include <gtest/gtest.h>

namespace taviron {

namespace {

TEST(ResultMemoryTest, SizesGrowWithTheirQubitsAndShots) {
  EXPECT_EQ(ShotStorageBytes(0, 5), 0);
  EXPECT_EQ(ShotStorageBytes(-3, 5), 0);
  // Past the 2^bits outcomes there can be, each further shot costs the same.
  EXPECT_DOUBLE_EQ(ShotStorageBytes(6000, 2) - ShotStorageBytes(4000, 2),
                   ShotStorageBytes(4000, 2) - ShotStorageBytes(2000, 2));
  EXPECT_DOUBLE_EQ(MemoryReadoutBytes(2000, 30), 1000 * MemoryReadoutBytes(2, 30));
  EXPECT_DOUBLE_EQ(CountsReadoutBytes(4000, 2), CountsReadoutBytes(4, 2));
  EXPECT_DOUBLE_EQ(DistinctOutcomes(10, 2000), 10);
  // Texts of more than 15 bits no longer fit inside std::string.
  EXPECT_GT(ShotStorageBytes(1, 16) - ShotStorageBytes(1, 15), 1.5);
  EXPECT_DOUBLE_EQ(ProbabilitiesBytes(21), 2 * ProbabilitiesBytes(20));
  EXPECT_DOUBLE_EQ(DensityMatrixBytes(11), 4 * DensityMatrixBytes(10));
  EXPECT_DOUBLE_EQ(StateVectorBytes(11), 2 * StateVectorBytes(10));
  // Beyond any machine, yet still a number.
  EXPECT_GT(DensityMatrixBytes(100), 1e60);
}

TEST(ResultMemoryTest, ShotsCountAtLeastWhatTheyTakeThroughTheReadouts) {
  // Bytes per shot (the peak of the process's resident memory over a
  // million shots, divided by them) that a run, get_memory(), to_dict() and
  // get_counts() were measured to keep alive together under CPython 3.11,
  // every outcome of the 100 bits distinct; 2 bits have four outcomes.
  struct Case {
    uint64_t bits;
    double measured;
  };
  const Case cases[] = {{2, 168}, {100, 931}};
  constexpr int64_t kShots = 1000000;
  for (const Case& c : cases) {
    const double each = ShotStorageBytes(kShots, c.bits) / kShots;
    EXPECT_GE(each, c.measured) << c.bits;
    // And not wildly more, which would refuse runs that fit (the count
    // holds a fifth more for the allocators' own slack, which other
    // interpreters' builds show).
    EXPECT_LE(each, 1.75 * c.measured) << c.bits;
  }
}

TEST(ResultMemoryTest, RefusesWhatIsAboveTheBudget) {
  const double budget = CurrentMemoryBudget().bytes;
  ASSERT_GT(budget, 0);
  EXPECT_NO_THROW(RequireWithinBudget("A small readout", budget / 2));
  try {
    RequireWithinBudget("The density matrix of 20 qubits", DensityMatrixBytes(20));
    FAIL() << "no exception";
  } catch (const std::bad_alloc& error) {
    const std::string message = error.what();
    EXPECT_EQ(message.rfind("The density matrix of 20 qubits needs 79164.8 GB, more than the ", 0), 0u)
        << message;
    EXPECT_NE(message.find(") that this machine can give"), std::string::npos);
  }
}

}  // namespace

}  // namespace taviron
