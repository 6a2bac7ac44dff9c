#include "simulator/core_split.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <string>

#include "simulator/mps_state.h"
#include "simulator/testing/dense_reference.h"
#include "simulator/testing/record_builders.h"
#include "simulator/two_site_split.h"

namespace taviron {

namespace {

using Complex = std::complex<double>;

MatrixXcd RandomMatrix(Eigen::Index rows, Eigen::Index cols, std::mt19937& rng) {
  std::normal_distribution<double> normal;
  MatrixXcd m(rows, cols);
  for (Eigen::Index i = 0; i < m.size(); ++i) m(i) = Complex(normal(rng), normal(rng));
  return m;
}

// A two-qubit gate matrix (basis index 2 * second + first) as the operator
// on the pair's blocks (2 * s_left + s_right) with its first qubit on the
// left site.
PairOperator OnBlocks(const MatrixXcd& gate) {
  const int to_block[4] = {0, 2, 1, 3};
  PairOperator op;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) op(to_block[i], to_block[j]) = gate(i, j);
  }
  return op;
}

MatrixXcd Kron(const MatrixXcd& a, const MatrixXcd& b) {
  MatrixXcd k(4, 4);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) k(i, j) = a(i >> 1, j >> 1) * b(i & 1, j & 1);
  }
  return k;
}

struct NamedOperator {
  std::string name;
  PairOperator op;
  int terms;
};

std::vector<NamedOperator> Operators(std::mt19937& rng) {
  const GateMatrixConstants& g = Constants();
  Eigen::MatrixXcd cp = Eigen::MatrixXcd::Identity(4, 4);
  cp(3, 3) = std::polar(1.0, 0.7);
  const Eigen::MatrixXcd identity = Eigen::MatrixXcd::Identity(2, 2);
  Eigen::MatrixXcd p0 = Eigen::MatrixXcd::Zero(2, 2), p1 = Eigen::MatrixXcd::Zero(2, 2);
  p0(0, 0) = 1.0;
  p1(1, 1) = 1.0;
  std::vector<NamedOperator> operators = {{"identity", OnBlocks(Eigen::MatrixXcd::Identity(4, 4)), 1},
                                           {"h on one, x on the other", Kron(g.MatrixH, g.MatrixX), 1},
                                           {"cx", OnBlocks(g.MatrixCX), 2},
                                           {"cz", OnBlocks(g.MatrixCZ), 2},
                                           {"controlled phase", OnBlocks(cp), 2},
                                           {"swap", OnBlocks(g.MatrixSWAP), 4},
                                           {"random unitary", OnBlocks(RandomUnitary(4, rng)), 4}};
  operators.push_back({"cx controlled by the right site", Kron(identity, p0) + Kron(g.MatrixX, p1), 2});
  operators.push_back({"random unitary controlled by the left site",
                       Kron(p0, identity) + Kron(p1, RandomUnitary(2, rng)), 2});
  return operators;
}

TEST(CoreSplitTest, OperatorSchmidtTermsRebuildTheOperator) {
  std::mt19937 rng(3);
  for (const NamedOperator& c : Operators(rng)) {
    Eigen::Matrix2cd a[4], b[4];
    ASSERT_EQ(OperatorSchmidtTerms(c.op, a, b), c.terms) << c.name;
    PairOperator sum = PairOperator::Zero();
    for (int t = 0; t < c.terms; ++t) {
      for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) sum(i, j) += a[t](i >> 1, j >> 1) * b[t](i & 1, j & 1);
      }
    }
    EXPECT_LT((sum - c.op).cwiseAbs().maxCoeff(), 1e-14) << c.name;
  }
}

// The split through the core against the split of the whole two-site
// tensor: the same kept values, the same state (to 1e-11: a tensor as large
// as the library's routines take is split through its Gram matrix, which
// leaves an error of about epsilon / s for each small value s), orthonormal
// columns on the left and rows on the right; and no change where the core
// is no smaller.
TEST(CoreSplitTest, SplitsAsTheWholeTensorDoes) {
  std::mt19937 rng(17);
  const std::vector<NamedOperator> operators = Operators(rng);
  const struct {
    Eigen::Index dl, dm, dr;
    size_t op;        // index into operators
    bool weak;        // a few bond directions scaled down to below the cut
    bool through_core;
    bool graded = false;     // the middle bond's directions scaled down evenly to near the cut
    bool deficient = false;  // L' of lower rank than its columns: the core has fewer rows
  } cases[] = {
      {8, 4, 8, 2, false, true},    {16, 8, 12, 4, false, true},  {12, 6, 16, 3, true, true},
      {20, 5, 16, 6, false, true},  {24, 2, 24, 1, false, true},  {33, 16, 40, 2, true, true},
      {8, 4, 8, 5, false, false},   {8, 8, 8, 2, false, false},   {9, 9, 12, 2, false, false},
      {32, 16, 32, 2, false, true, true}, {24, 10, 40, 6, false, true, true}, {40, 8, 20, 3, true, true, true},
      {16, 6, 16, 2, false, true, false, true}, {20, 8, 24, 6, false, true, false, true},
      {16, 8, 16, 7, false, true},  {24, 10, 32, 7, true, true},  {16, 8, 16, 8, false, true},
      {24, 10, 32, 8, true, true},  {20, 8, 24, 8, false, true, false, true},
  };
  for (const auto& c : cases) {
    const NamedOperator& named = operators[c.op];
    SCOPED_TRACE(named.name + " " + std::to_string(c.dl) + "/" + std::to_string(c.dm) + "/" +
                 std::to_string(c.dr));
    QubitTensor left(std::vector<MatrixXcd>{RandomMatrix(c.dl, c.dm, rng), RandomMatrix(c.dl, c.dm, rng)});
    QubitTensor right(std::vector<MatrixXcd>{RandomMatrix(c.dm, c.dr, rng), RandomMatrix(c.dm, c.dr, rng)});
    if (c.weak) {
      for (MatrixXcd& block : left.blocks) block.rightCols(2) *= 1e-6;
    }
    if (c.deficient) {
      // Two directions of the middle bond that the left site does not tell apart.
      for (MatrixXcd& block : left.blocks) block.col(c.dm - 1) = block.col(0);
    }
    if (c.graded) {
      for (Eigen::Index j = 0; j < c.dm; ++j) {
        const double scale = std::pow(1e-4, static_cast<double>(j) / static_cast<double>(c.dm - 1));
        for (MatrixXcd& block : left.blocks) block.col(j) *= scale;
      }
    }
    // The whole tensor, gate applied, normalised.
    MatrixXcd whole = MatrixXcd::Zero(2 * c.dl, 2 * c.dr);
    for (int out = 0; out < 4; ++out) {
      for (int in = 0; in < 4; ++in) {
        whole.block((out >> 1) * c.dl, (out & 1) * c.dr, c.dl, c.dr) +=
            named.op(out, in) * left.blocks[static_cast<size_t>(in >> 1)] *
            right.blocks[static_cast<size_t>(in & 1)];
      }
    }
    const double norm = whole.norm();
    whole /= norm;
    for (MatrixXcd& block : left.blocks) block /= norm;

    const QubitTensor left_before = left;
    const QubitTensor right_before = right;
    std::vector<double> lambda;
    const uint64_t count = CoreSplitCount();
    ASSERT_EQ(SplitThroughCore(named.op, left, lambda, right), c.through_core);
    EXPECT_EQ(CoreSplitCount(), count + (c.through_core ? 1 : 0));
    if (!c.through_core) {
      EXPECT_EQ(left.blocks, left_before.blocks);
      EXPECT_EQ(right.blocks, right_before.blocks);
      continue;
    }
    QubitTensor expected_left, expected_right;
    std::vector<double> expected_lambda;
    SplitTwoSiteMatrix(whole, c.dl, c.dr, expected_left, expected_lambda, expected_right);
    ASSERT_EQ(lambda.size(), expected_lambda.size());
    for (size_t i = 0; i < lambda.size(); ++i) EXPECT_NEAR(lambda[i], expected_lambda[i], 1e-12) << i;

    const Eigen::Index k = static_cast<Eigen::Index>(lambda.size());
    MatrixXcd u(2 * c.dl, k), vt(k, 2 * c.dr), expected_u(2 * c.dl, k), expected_vt(k, 2 * c.dr);
    u << left.blocks[0], left.blocks[1];
    vt << right.blocks[0], right.blocks[1];
    expected_u << expected_left.blocks[0], expected_left.blocks[1];
    expected_vt << expected_right.blocks[0], expected_right.blocks[1];
    const Eigen::VectorXd s = Eigen::Map<const Eigen::VectorXd>(lambda.data(), k);
    const Eigen::VectorXd expected_s = Eigen::Map<const Eigen::VectorXd>(expected_lambda.data(), k);
    EXPECT_LT((u * s.cast<Complex>().asDiagonal() * vt -
               expected_u * expected_s.cast<Complex>().asDiagonal() * expected_vt)
                  .norm(),
              1e-11);
    EXPECT_LT((u.adjoint() * u - MatrixXcd::Identity(k, k)).norm(), 1e-12);
    EXPECT_LT((vt * vt.adjoint() - MatrixXcd::Identity(k, k)).norm(), 1e-12);
  }
}

// Six layers of brickwork, with gates of every operator Schmidt rank,
// against the dense reference: the last layer's gates on bonds of 4 between
// bonds of 8 split through the core, and no bond grows past 8, so that
// nothing is cut.
TEST(CoreSplitTest, BrickworkAgreesWithTheDenseReference) {
  const GateMatrixConstants& g = Constants();
  // Seeds whose random gates leave no Schmidt value at the cut.
  for (uint32_t seed : {1u, 2u, 4u}) {
    std::mt19937 rng(seed);
    const int n = 10;
    GateRecordList records;
    for (int layer = 0; layer < 6; ++layer) {
      for (int q = 0; q < n; ++q) {
        records.push_back(OneQubitRecord(GateId::kU, RandomUnitary(2, rng), static_cast<uint64_t>(q)));
      }
      for (int q = layer % 2; q + 1 < n; q += 2) {
        const uint64_t a = static_cast<uint64_t>(q);
        const uint64_t b = a + 1;
        switch ((q / 2 + layer) % 4) {
          case 0: records.push_back(CX(a, b)); break;
          case 1: records.push_back(TwoQubitRecord(GateId::kCZ, g.MatrixCZ, b, a)); break;
          case 2: records.push_back(Cu1Record(0.9, a, b)); break;
          default: records.push_back(TwoQubitRecord(GateId::kCU3, RandomUnitary(4, rng), b, a)); break;
        }
      }
    }
    const uint64_t count = CoreSplitCount();
    MpsState state(n);
    state.ExecuteInstructions(true, records);
    EXPECT_GT(CoreSplitCount(), count) << "seed " << seed;
    DenseReference ref(n);
    RunUnitaryOnDense(ref, records);
    const std::vector<Complex> amplitudes = state.GetStateVector();
    ASSERT_EQ(amplitudes.size(), ref.amplitudes().size());
    for (size_t i = 0; i < amplitudes.size(); ++i) {
      ASSERT_NEAR(std::abs(amplitudes[i] - ref.amplitudes()[i]), 0.0, 1e-10) << "seed " << seed << ", index " << i;
    }
  }
}

}  // namespace

}  // namespace taviron
