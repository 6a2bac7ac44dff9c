/*
 * Checks what MpsState reads out (state vector, probabilities, density matrices, amplitudes and
 * classical texts) against hand-worked values, against one another and against the state vector.
 * It also covers which readouts leave the stored chain untouched and which errors oversized or
 * invalid qubit lists raise. The last tests cover the free helpers that gather a qubit group into
 * adjacent sites and reorder basis indices between site order and list order.
 */
#include <gtest/gtest.h>

#include <random>

#include "foundation/exceptions.h"
#include "simulator/mps_state.h"
#include "simulator/testing/dense_reference.h"
#include "simulator/testing/mps_state_probe.h"
#include "simulator/testing/record_builders.h"

namespace taviron {

namespace {

using Complex = std::complex<double>;
// One over the square root of two: the amplitude H gives each of its two outcomes.
constexpr double kR = 0.7071067811865476;

// H on qubit 0 fills indices 0 and 1, while qubit 1, still 0, leaves indices 2 and 3 empty.
TEST(StateReadoutsTest, StateVectorBitQIsQubitQ) {
  MpsState state(2);
  state.ExecuteInstructions(true, {H(0)});
  const std::vector<Complex> v = state.GetStateVector();
  ASSERT_EQ(v.size(), 4u);
  const std::vector<double> expected = {kR, kR, 0.0, 0.0};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(std::abs(v[i] - expected[i]), 0.0, 1e-15);
}

TEST(StateReadoutsTest, ProbabilitiesFollowTheListOrder) {
  MpsState state(2);
  state.ExecuteInstructions(true, {X(0)});
  // Bit 0 of the index is the first listed qubit (1), bit 1 the second (0).
  EXPECT_EQ(state.GetProbabilities({1, 0}), (std::vector<double>{0.0, 0.0, 1.0, 0.0}));
  // Listing qubit 0 first puts its value 1 in bit 0, so index 1 holds everything; qubit 1 alone
  // reads 0 with certainty.
  EXPECT_EQ(state.GetProbabilities({0, 1}), (std::vector<double>{0.0, 1.0, 0.0, 0.0}));
  EXPECT_EQ(state.GetProbabilities({1}), (std::vector<double>{1.0, 0.0}));
}

TEST(StateReadoutsTest, PermutedChainReadoutsAgreeWithTheStateVector) {
  MpsState state(3);
  state.ExecuteInstructions(true, {H(0), CX(0, 2), X(1)});
  // The CX between qubits 0 and 2 leaves qubit 2 stored beside qubit 0, so sites and qubits differ
  // here.
  ASSERT_EQ(state.site_to_qubit(), (std::vector<int64_t>{0, 2, 1}));
  // A copy to compare the chain against once the readouts below have run.
  const MpsState before = state;
  const std::vector<double> p = state.GetProbabilities({0, 1, 2});
  const Eigen::MatrixXcd rho = state.GetDensityMatrix({0, 1, 2});
  const std::vector<Complex> amplitudes = state.GetAmplitudes({0, 1, 2, 3, 4, 5, 6, 7});
  // The readouts above leave the stored chain alone.
  EXPECT_EQ(state.site_to_qubit(), before.site_to_qubit());
  for (size_t s = 0; s < 3; ++s) EXPECT_EQ(state.sites()[s].blocks, before.sites()[s].blocks);

  // Unlike the readouts above, the state vector rearranges the stored chain into qubit order, as
  // the next two checks show.
  const std::vector<Complex> v = state.GetStateVector();
  EXPECT_EQ(state.site_to_qubit(), (std::vector<int64_t>{0, 1, 2}));
  EXPECT_EQ(state.qubit_to_site(), (std::vector<int64_t>{0, 1, 2}));
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_NEAR(p[i], std::norm(v[i]), 1e-14);
    EXPECT_NEAR(std::abs(amplitudes[i] - v[i]), 0.0, 1e-14);
    for (size_t j = 0; j < 8; ++j) {
      EXPECT_NEAR(std::abs(rho(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j)) -
                           v[i] * std::conj(v[j])),
                  0.0, 1e-14);
    }
  }
  // H and CX give indices 0 and 5, and X(1) sets bit 1 of each: 0 + 2 = 2 and 5 + 2 = 7.
  EXPECT_NEAR(std::abs(v[2]), kR, 1e-15);  // |010>
  EXPECT_NEAR(std::abs(v[7]), kR, 1e-15);  // |111>
}

TEST(StateReadoutsTest, BellPairDensityMatrices) {
  MpsState state(2);
  state.ExecuteInstructions(true, {H(0), CX(0, 1)});
  // Tracing out one half of a Bell pair leaves I/2.
  const Eigen::MatrixXcd one = state.GetDensityMatrix({0});
  EXPECT_LT((one - 0.5 * Eigen::MatrixXcd::Identity(2, 2)).cwiseAbs().maxCoeff(), 1e-15);
  Eigen::MatrixXcd expected = Eigen::MatrixXcd::Zero(4, 4);
  // Only |00> (index 0) and |11> (index 3) carry amplitude, so only their four products are 0.5.
  expected(0, 0) = expected(0, 3) = expected(3, 0) = expected(3, 3) = 0.5;
  EXPECT_LT((state.GetDensityMatrix({0, 1}) - expected).cwiseAbs().maxCoeff(), 1e-15);
}

// The qubit count is checked before the chain is rearranged, so a refused call leaves the order it
// found.
TEST(StateReadoutsTest, StateVectorRefusesSeventeenQubitsBeforeMoving) {
  MpsState state(17);
  state.ExecuteInstructions(true, {H(0), CX(0, 16)});
  const std::vector<int64_t> chain = state.site_to_qubit();
  try {
    state.GetStateVector();
    FAIL() << "no exception";
  } catch (const RunTimeError& e) {
    EXPECT_STREQ(e.what(), "State Vector is supported only for 16 qubits or less.");
  }
  EXPECT_EQ(state.site_to_qubit(), chain);
  MpsState sixteen(16);
  // 16 qubits is the largest count accepted: 65536 entries.
  EXPECT_EQ(sixteen.GetStateVector().size(), size_t{1} << 16);
}

TEST(StateReadoutsTest, ClassicalValueTexts) {
  MpsState three(3);
  // The register text runs from the last value to the first: {1, -1, 0} reads 0, then X for -1,
  // then 1. Shot bits take only the 0 and 1 values.
  MpsStateProbe::ClassicalValues(three) = {1, -1, 0};
  EXPECT_EQ(three.GetClassicalRegister(), "0X1");
  EXPECT_EQ(three.GetShotBits(), "01");
  MpsState four(4);
  MpsStateProbe::ClassicalValues(four) = {1, -1, 0, 7};  // any other value: "-" and no bit
  EXPECT_EQ(four.GetClassicalRegister(), "-0X1");
  EXPECT_EQ(four.GetShotBits(), "01");
  MpsState skipped(4);
  // Read from the last value: -1 gives X in the register and no shot bit, 0 gives 0, the skipped
  // value gives X in the register and "-" in the shot bits, and 1 gives 1.
  MpsStateProbe::ClassicalValues(skipped) = {1, kSkippedMeasurement, 0, -1};
  EXPECT_EQ(skipped.GetClassicalRegister(), "X0X1");
  EXPECT_EQ(skipped.GetShotBits(), "0-1");
  // No value is 0, 1 or skipped, so no shot bit is written.
  EXPECT_EQ(MpsState(2).GetShotBits(), "");
}

TEST(StateReadoutsTest, AmplitudeIndicesReadAllSixtyFourBits) {
  MpsState fresh(3);
  EXPECT_EQ(fresh.GetAmplitudes({0, 1, 7}), (std::vector<Complex>{1.0, 0.0, 0.0}));

  MpsState state(3);
  // X on qubits 0 and 2 sets bits 0 and 2: 1 + 4 = 5.
  state.ExecuteInstructions(true, {X(0), X(2)});  // basis state 5
  const uint64_t high = uint64_t{1} << 40;
  // Any set bit above qubit 2 names a qubit that is 0 (8) or absent (2^32, 2^40, 2^63), so only
  // the first index is 1.
  const std::vector<Complex> a =
      state.GetAmplitudes({5, 5 + 8, 5 + high, 5 | (uint64_t{1} << 63), 5 | (uint64_t{1} << 32)});
  EXPECT_EQ(a, (std::vector<Complex>{1.0, 0.0, 0.0, 0.0, 0.0}));

  // A chain longer than 64 qubits: index bits name qubits 0..63, higher
  // qubits read as 0.
  MpsState wide(70);
  wide.ExecuteInstructions(true, {X(63)});
  EXPECT_EQ(wide.GetAmplitudes({uint64_t{1} << 63, 0})[0], Complex(1.0));
  EXPECT_EQ(wide.GetAmplitudes({uint64_t{1} << 63, 0})[1], Complex(0.0));
  // Qubit 65 is now 1 but no index bit can name it, so every index reads it as 0 and the amplitude
  // drops to 0.
  wide.ExecuteInstructions(true, {X(65)});
  EXPECT_EQ(wide.GetAmplitudes({uint64_t{1} << 63})[0], Complex(0.0));
}

TEST(StateReadoutsTest, OversizedReadoutsRaiseMemoryAllocError) {
  MpsState state(100);
  std::vector<int64_t> all(100);
  for (int64_t q = 0; q < 100; ++q) all[static_cast<size_t>(q)] = q;
  struct Case {
    size_t qubits;
    bool density;
  };
  // 2^k or 4^k entries that cannot be represented, or that exceed any
  // machine's memory.
  const std::vector<Case> cases = {{100, false}, {100, true}, {64, false}, {63, false},
                                   {62, false},  {48, false}, {40, true},  {32, true}};
  for (const Case& c : cases) {
    const std::vector<int64_t> qubits(all.begin(), all.begin() + static_cast<long>(c.qubits));
    if (c.density) {
      EXPECT_THROW(state.GetDensityMatrix(qubits), MemoryAllocError) << c.qubits;
    } else {
      EXPECT_THROW(state.GetProbabilities(qubits), MemoryAllocError) << c.qubits;
    }
  }
  // Small groups of a wide chain are fine.
  const std::vector<double> p = state.GetProbabilities({99, 3});
  EXPECT_EQ(p, (std::vector<double>{1.0, 0.0, 0.0, 0.0}));
}

TEST(StateReadoutsTest, InvalidQubitListsAreRefused) {
  MpsState state(3);
  for (const std::vector<int64_t>& qubits :
       {std::vector<int64_t>{}, {0, 0}, {3}, {-1}, {2, 1, 2}}) {
    EXPECT_THROW(state.GetProbabilities(qubits), RunTimeError);
    EXPECT_THROW(state.GetDensityMatrix(qubits), RunTimeError);
  }
}

TEST(StateReadoutsTest, CentralizedIndices) {
  struct Case {
    std::vector<int64_t> positions, sorted, run;
  };
  // In each case the run keeps the sorted group's middle position (the lower one for an even
  // count) and packs the rest round it: 2, 4, 7 gather at 4 as 3, 4, 5.
  const std::vector<Case> cases = {
      {{7, 2, 4}, {2, 4, 7}, {3, 4, 5}},
      {{1, 6}, {1, 6}, {1, 2}},
      {{5}, {5}, {5}},
      {{0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}},
      {{9, 0, 8, 1}, {0, 1, 8, 9}, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    const CentralizedIndices result = FindCentralizedIndices(c.positions);
    EXPECT_EQ(result.sorted, c.sorted);
    EXPECT_EQ(result.run, c.run);
  }
}

TEST(StateReadoutsTest, CentralizeKeepsRelativeOrder) {
  std::mt19937 rng(17);
  const GateRecordList records = RandomCircuit(7, 30, rng);
  MpsState state(7);
  state.ExecuteInstructions(true, records);
  MpsState moved = state;
  const std::vector<int64_t> sites = {6, 1, 3};
  const std::vector<int64_t> qubits = {state.site_to_qubit()[6], state.site_to_qubit()[1], state.site_to_qubit()[3]};
  // Sites 1, 3 and 6 gather round site 3, so they occupy 2, 3 and 4.
  const std::vector<int64_t> run = MpsStateProbe::CentralizeQubits(moved, sites);
  EXPECT_EQ(run, (std::vector<int64_t>{2, 3, 4}));
  // Site order of the group is kept: the qubit of site 1, then 3, then 6.
  EXPECT_EQ(moved.site_to_qubit()[2], qubits[1]);
  EXPECT_EQ(moved.site_to_qubit()[3], qubits[2]);
  EXPECT_EQ(moved.site_to_qubit()[4], qubits[0]);
  // All 2^7 basis states: moving sites changes storage, not the state.
  std::vector<uint64_t> all(128);
  for (uint64_t i = 0; i < 128; ++i) all[i] = i;
  const std::vector<Complex> a = state.GetAmplitudes(all), b = moved.GetAmplitudes(all);
  for (size_t i = 0; i < 128; ++i) EXPECT_NEAR(std::abs(a[i] - b[i]), 0.0, 1e-12);
}

TEST(StateReadoutsTest, RanksAndBasisPermutation) {
  // Each entry's rank among the sorted positions: 7 is largest (2), 2 smallest (0).
  EXPECT_EQ(ComputeRanks({7, 2, 4}), (std::vector<int64_t>{2, 0, 1}));
  // Source digits: ascending positions, smallest most significant (2, 4, 7).
  // Destination digits: list order 7, 2, 4, first most significant.
  std::vector<int64_t> source(8);
  for (int64_t i = 0; i < 8; ++i) source[static_cast<size_t>(i)] = i;
  std::vector<int64_t> destination;
  PermuteBasisIndices(source, {7, 2, 4}, destination);
  for (int64_t i = 0; i < 8; ++i) {
    const int64_t v2 = (i >> 2) & 1, v4 = (i >> 1) & 1, v7 = i & 1;
    // For example, i = 4 sets only position 2's digit, which is the middle one in list order, so
    // destination[2] is 4.
    EXPECT_EQ(destination[static_cast<size_t>((v7 << 2) | (v2 << 1) | v4)], i);
  }
  std::vector<double> probabilities;
  // Position 0 is the high digit in the source and the low one in the destination, so indices 1
  // and 2 swap.
  PermuteBasisProbabilities({0.1, 0.2, 0.3, 0.4}, {1, 0}, probabilities);
  EXPECT_EQ(probabilities, (std::vector<double>{0.1, 0.3, 0.2, 0.4}));
  std::vector<Complex> amplitudes;
  // A single position has only one order, so the amplitudes pass through unchanged.
  PermuteBasisAmplitudes({1.0, 2.0}, {5}, amplitudes);
  EXPECT_EQ(amplitudes, (std::vector<Complex>{1.0, 2.0}));
}

}  // namespace

}  // namespace taviron
