#include "simulator/small_svd.h"

#include <gtest/gtest.h>

#include <Eigen/QR>
#include <Eigen/SVD>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "simulator/testing/ill_conditioned_matrices.h"
#include "simulator/two_site_split.h"

namespace taviron {

namespace {

using Complex = std::complex<double>;

// The decomposition against Eigen's Jacobi SVD: it rebuilds m, its factors
// are orthonormal, its values are the leading exact ones and those it
// leaves out are negligible, and the kept part of a split (the values
// truncated by the split's rule) is the same to 1e-12.
void ExpectDecomposes(const MatrixXcd& m, const std::string& what) {
  MatrixXcd u, vt;
  std::vector<double> s;
  ASSERT_TRUE(SmallThinSvd(m, u, s, vt)) << what;
  const Eigen::Index k = static_cast<Eigen::Index>(s.size());
  ASSERT_GE(k, 1) << what;
  ASSERT_EQ(u.rows(), m.rows()) << what;
  ASSERT_EQ(u.cols(), k) << what;
  ASSERT_EQ(vt.rows(), k) << what;
  ASSERT_EQ(vt.cols(), m.cols()) << what;
  const Eigen::JacobiSVD<MatrixXcd> exact(m, Eigen::ComputeThinU | Eigen::ComputeThinV);
  const Eigen::VectorXd& values = exact.singularValues();
  for (Eigen::Index i = 0; i < values.size(); ++i) {
    const double mine = i < k ? s[static_cast<size_t>(i)] : 0.0;
    EXPECT_NEAR(mine, values[i], 1e-12) << what << " value " << i;
  }
  const Eigen::Map<const Eigen::VectorXd> mine(s.data(), k);
  EXPECT_LT((u * mine.cast<Complex>().asDiagonal() * vt - m).norm(), 1e-12 * std::max(1.0, m.norm())) << what;
  EXPECT_LT((u.adjoint() * u - MatrixXcd::Identity(k, k)).norm(), 1e-12) << what;
  EXPECT_LT((vt * vt.adjoint() - MatrixXcd::Identity(k, k)).norm(), 1e-12) << what;
  // Each kept pair of vectors belongs to its value: m v = s u and m^H u = s v.
  for (Eigen::Index i = 0;
       i < k && s[static_cast<size_t>(i)] * s[static_cast<size_t>(i)] > kSignificantSquareThreshold; ++i) {
    const double value = s[static_cast<size_t>(i)];
    EXPECT_LT((m * vt.row(i).adjoint() - value * u.col(i)).norm(), 1e-13 * std::max(1.0, m.norm()))
        << what << " pair " << i;
    EXPECT_LT((m.adjoint() * u.col(i) - value * vt.row(i).adjoint()).norm(), 1e-13 * std::max(1.0, m.norm()))
        << what << " pair " << i;
  }

  MatrixXcd ku = u, kv = vt.adjoint();
  std::vector<double> kept = s;
  TruncateSingularValues(ku, kept, kv);
  MatrixXcd eu = exact.matrixU(), ev = exact.matrixV();
  std::vector<double> exact_kept(values.data(), values.data() + values.size());
  TruncateSingularValues(eu, exact_kept, ev);
  ASSERT_EQ(kept.size(), exact_kept.size()) << what;
  for (size_t i = 0; i < kept.size(); ++i) EXPECT_NEAR(kept[i], exact_kept[i], 1e-12) << what;
  const Eigen::Map<const Eigen::VectorXd> a(kept.data(), static_cast<Eigen::Index>(kept.size()));
  const Eigen::Map<const Eigen::VectorXd> b(exact_kept.data(), static_cast<Eigen::Index>(exact_kept.size()));
  EXPECT_LT((ku * a.cast<Complex>().asDiagonal() * kv.adjoint() -
             eu * b.cast<Complex>().asDiagonal() * ev.adjoint()).norm(),
            1e-12)
      << what;
}

TEST(SmallSvdTest, DecomposesIllConditionedMatrices) {
  std::mt19937 rng(2024);
  const std::pair<Eigen::Index, Eigen::Index> shapes[] = {{1, 2}, {2, 2}, {4, 2}, {2, 4}, {4, 4}, {8, 8},
                                                          {16, 8}, {8, 16}, {16, 16}, {32, 16}, {12, 40},
                                                          {32, 32}, {64, 64}};
  for (const auto& shape : shapes) {
    for (const std::vector<double>& values : IllConditionedSpectra()) {
      ExpectDecomposes(WithSingularValues(shape.first, shape.second, values, rng),
                       std::to_string(shape.first) + "x" + std::to_string(shape.second) + " with " +
                           std::to_string(values.size()) + " values");
    }
  }
}

// Values spread densely over a range, as the Schmidt values of a bond that
// random gates have entangled are: n values falling evenly in their
// logarithm from 1 to `smallest`.
std::vector<double> DenseValues(int n, double smallest) {
  std::vector<double> values;
  for (int i = 0; i < n; ++i) values.push_back(std::pow(smallest, i / (n - 1.0)));
  return values;
}

TEST(SmallSvdTest, DecomposesMatricesWithManyValuesDownToAndBelowTheCut) {
  std::mt19937 rng(77);
  // A few values of order one over many just above the rank tolerance.
  std::vector<double> noise_floor = {1.0, 0.7, 0.5, 0.3};
  noise_floor.resize(32, 3e-14);
  const std::vector<double> value_sets[] = {DenseValues(32, 1e-3), DenseValues(32, 1e-6),
                                            DenseValues(32, 1e-12), DenseValues(17, 1e-5), noise_floor};
  const std::pair<Eigen::Index, Eigen::Index> shapes[] = {{32, 32}, {64, 32}, {32, 64}, {48, 24}, {24, 48},
                                                          {31, 31}, {45, 15}, {15, 45}, {17, 17}, {7, 5}};
  for (const auto& shape : shapes) {
    for (const std::vector<double>& values : value_sets) {
      ExpectDecomposes(WithSingularValues(shape.first, shape.second, values, rng),
                       std::to_string(shape.first) + "x" + std::to_string(shape.second) + " dense values down to " +
                           std::to_string(values.back()));
    }
  }
}

// Kahan's upper triangular matrices: their columns have nearly equal norms,
// so the pivoted QR neither reorders them nor reveals how small their least
// values are, which fall far below the rank tolerance.
TEST(SmallSvdTest, DecomposesMatricesWhoseRankTheQrHides) {
  for (Eigen::Index n : {8, 16, 24, 32}) {
    for (double angle : {0.3, 0.6, 1.2}) {
      MatrixXcd m = MatrixXcd::Zero(n, n);
      for (Eigen::Index i = 0; i < n; ++i) {
        const double row_scale = std::pow(std::sin(angle), static_cast<double>(i));
        // The diagonal lowered a little, so that no column ties for the pivot.
        m(i, i) = row_scale * (1.0 - 1e-10 * static_cast<double>(i));
        for (Eigen::Index j = i + 1; j < n; ++j) m(i, j) = -row_scale * std::cos(angle);
      }
      m /= m.norm();
      const std::string what = "Kahan " + std::to_string(n) + " angle " + std::to_string(angle);
      ExpectDecomposes(m, what);
      ExpectDecomposes(m.adjoint(), what + " adjoint");
      ExpectDecomposes(Complex(0.6, 0.8) * m.topRows(n / 2), what + " top half");
    }
  }
}

// Matrices of one or two columns or rows (most of the splits of weakly
// entangled states), with values down to and below the rank tolerance,
// parallel and zero columns, and nothing but zeros.
TEST(SmallSvdTest, DecomposesMatricesOfOneOrTwoColumnsOrRows) {
  std::mt19937 rng(12);
  const std::pair<Eigen::Index, Eigen::Index> shapes[] = {{2, 2}, {3, 2}, {64, 2}, {2, 3}, {2, 64}, {1, 1},
                                                          {5, 1}, {1, 5}, {40, 1}};
  const std::vector<double> value_sets[] = {{1.0, 1.0},   {1.0, 0.3},   {1.0, 1e-4}, {1.0, 1e-9},
                                            {1.0, 1e-13}, {1.0, 1e-15}, {1.0, 0.0},  {1.0}};
  for (const auto& shape : shapes) {
    for (const std::vector<double>& values : value_sets) {
      const std::string what = std::to_string(shape.first) + "x" + std::to_string(shape.second) + " values " +
                               std::to_string(values.front()) + ", " + std::to_string(values.back());
      ExpectDecomposes(WithSingularValues(shape.first, shape.second, values, rng), what);
    }
    MatrixXcd parallel = MatrixXcd::Zero(shape.first, shape.second);
    parallel.col(0).setRandom();
    if (shape.second > 1) parallel.col(1) = Complex(0.3, -0.2) * parallel.col(0);
    ExpectDecomposes(parallel, "parallel columns");
    ExpectDecomposes(parallel.adjoint(), "parallel rows");
    MatrixXcd one_zero = MatrixXcd::Zero(shape.first, shape.second);
    one_zero.col(shape.second - 1).setRandom();
    ExpectDecomposes(one_zero, "a zero column");

    MatrixXcd u, vt;
    std::vector<double> s;
    ASSERT_TRUE(SmallThinSvd(MatrixXcd::Zero(shape.first, shape.second), u, s, vt));
    EXPECT_EQ(s, std::vector<double>{0.0});
    EXPECT_NEAR(u.norm(), 1.0, 1e-15);
    EXPECT_NEAR(vt.norm(), 1.0, 1e-15);
  }
}

// Without trimming, the factors keep min(r, c) columns and rows, the first
// k of them the same as the trimmed decomposition's.
TEST(SmallSvdTest, UntrimmedFactorsKeepTheirShape) {
  std::mt19937 rng(21);
  const std::pair<Eigen::Index, Eigen::Index> shapes[] = {{8, 5}, {5, 8}, {6, 2}, {2, 6}, {12, 12}};
  for (const auto& shape : shapes) {
    const std::string what = std::to_string(shape.first) + "x" + std::to_string(shape.second);
    const MatrixXcd m = WithSingularValues(shape.first, shape.second, {1.0, 0.5}, rng);
    MatrixXcd u, vt, wide_u, wide_vt;
    std::vector<double> s, wide_s;
    ASSERT_TRUE(SmallThinSvd(m, u, s, vt)) << what;
    ASSERT_TRUE(SmallThinSvd(m, wide_u, wide_s, wide_vt, false)) << what;
    const Eigen::Index k = static_cast<Eigen::Index>(s.size());
    ASSERT_EQ(k, 2) << what;
    EXPECT_EQ(wide_s, s) << what;
    const Eigen::Index k_max = std::min(shape.first, shape.second);
    ASSERT_EQ(wide_u.rows(), shape.first) << what;
    ASSERT_EQ(wide_u.cols(), k_max) << what;
    ASSERT_EQ(wide_vt.rows(), k_max) << what;
    ASSERT_EQ(wide_vt.cols(), shape.second) << what;
    EXPECT_EQ(wide_u.leftCols(k), u) << what;
    EXPECT_EQ(wide_vt.topRows(k), vt) << what;
  }
}

// m = Q r with r = R P^T: r has as many rows as m has rank, r^H r is
// m^H m (which makes Q's columns orthonormal), and r's columns, put back
// in the order of the pivots, are upper trapezoidal with the largest
// pivots first.
TEST(SmallSvdTest, PivotedTriangularFactorRevealsTheRank) {
  std::mt19937 rng(8);
  const struct {
    Eigen::Index rows, cols;
    std::vector<double> values;
    Eigen::Index rank;
  } cases[] = {
      {12, 8, {1.0, 0.5, 0.2, 0.1, 0.05, 0.01, 1e-3, 1e-6}, 8},
      {64, 32, DenseValues(32, 1e-6), 32},
      {20, 10, {1.0, 0.3, 0.1, 1e-8}, 4},
      {16, 16, {1.0, 0.9, 1e-13, 1e-20}, 3},
      {9, 9, {1.0}, 1},
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.rows) + "x" + std::to_string(c.cols) + " rank " + std::to_string(c.rank);
    const MatrixXcd m = WithSingularValues(c.rows, c.cols, c.values, rng);
    MatrixXcd r;
    ASSERT_EQ(PivotedTriangularFactor(m, r), c.rank) << what;
    ASSERT_EQ(r.rows(), c.rank) << what;
    ASSERT_EQ(r.cols(), c.cols) << what;
    EXPECT_LT((r.adjoint() * r - m.adjoint() * m).norm(), 1e-13) << what;
    // Each row i has a pivot: a column not yet taken whose entry in row i
    // is not zero and whose entries below row i are.
    std::vector<Eigen::Index> pivots;  // the column of each row's pivot
    std::vector<bool> used(static_cast<size_t>(c.cols), false);
    for (Eigen::Index i = 0; i < r.rows(); ++i) {
      Eigen::Index pivot = -1;
      for (Eigen::Index j = 0; j < c.cols; ++j) {
        if (used[static_cast<size_t>(j)] || r(i, j) == Complex(0.0)) continue;
        const Eigen::Index below = r.rows() - i - 1;
        if (below == 0 || r.col(j).tail(below).isZero(0.0)) {
          pivot = j;
          break;
        }
      }
      ASSERT_GE(pivot, 0) << what << " row " << i;
      used[static_cast<size_t>(pivot)] = true;
      pivots.push_back(pivot);
    }
    // The pivots come largest first.
    for (size_t i = 0; i + 1 < pivots.size(); ++i) {
      EXPECT_GE(std::abs(r(static_cast<Eigen::Index>(i), pivots[i])),
                std::abs(r(static_cast<Eigen::Index>(i + 1), pivots[i + 1])))
          << what;
    }
  }
  MatrixXcd r;
  ASSERT_EQ(PivotedTriangularFactor(MatrixXcd::Zero(6, 4), r), 1);
  EXPECT_EQ(r, MatrixXcd::Zero(1, 4));
}

TEST(SmallSvdTest, ZeroMatrixAndMatricesWithoutNumbers) {
  MatrixXcd u, vt;
  std::vector<double> s;
  ASSERT_TRUE(SmallThinSvd(MatrixXcd::Zero(6, 4), u, s, vt));
  EXPECT_EQ(s, std::vector<double>{0.0});
  EXPECT_EQ(u.cols(), 1);
  EXPECT_NEAR(u.norm(), 1.0, 1e-15);
  EXPECT_NEAR(vt.norm(), 1.0, 1e-15);

  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    MatrixXcd m = MatrixXcd::Identity(4, 4);
    m(1, 2) = Complex(0.0, bad);
    EXPECT_FALSE(SmallThinSvd(m, u, s, vt)) << bad;
  }
}

}  // namespace

}  // namespace taviron
