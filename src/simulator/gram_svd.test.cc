#include "simulator/gram_svd.h"

#include <gtest/gtest.h>

#include <Eigen/SVD>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "simulator/significant_square_threshold.h"
#include "simulator/testing/ill_conditioned_matrices.h"

namespace taviron {

namespace {

using Complex = std::complex<double>;

// The decomposition of m keeps the values that the Jacobi SVD finds
// significant, with the same weights, orthonormal vectors, and the Jacobi
// SVD's truncated matrix. Small values come out of the Gram matrix with
// errors of about epsilon / s in their vectors' directions, which the
// orthonormalisation trades for an error of that size in the matrix: about
// 2e-12 for the smallest kept value, 1e-4.
void ExpectKeepsTheSignificantPart(const MatrixXcd& m, const std::string& what) {
  MatrixXcd u, vt;
  std::vector<double> s;
  const Eigen::Index k = GramThinSvd(m, u, s, vt, kSignificantSquareThreshold);
  const Eigen::JacobiSVD<MatrixXcd> reference(m, Eigen::ComputeThinU | Eigen::ComputeThinV);
  const Eigen::VectorXd& values = reference.singularValues();
  Eigen::Index significant = 0;
  while (significant < values.size() &&
         values[significant] * values[significant] > kSignificantSquareThreshold) {
    ++significant;
  }
  ASSERT_EQ(k, std::max<Eigen::Index>(significant, 1)) << what;
  ASSERT_EQ(s.size(), static_cast<size_t>(k)) << what;
  ASSERT_EQ(u.rows(), m.rows()) << what;
  ASSERT_EQ(u.cols(), k) << what;
  ASSERT_EQ(vt.rows(), k) << what;
  ASSERT_EQ(vt.cols(), m.cols()) << what;
  for (Eigen::Index i = 0; i < k; ++i) {
    const double value = s[static_cast<size_t>(i)];
    EXPECT_NEAR(value * value, values[i] * values[i], 1e-13) << what << " value " << i;
  }
  EXPECT_LT((u.adjoint() * u - MatrixXcd::Identity(k, k)).norm(), 1e-12) << what;
  EXPECT_LT((vt * vt.adjoint() - MatrixXcd::Identity(k, k)).norm(), 1e-12) << what;
  const Eigen::Map<const Eigen::VectorXd> kept(s.data(), k);
  const MatrixXcd truncated = reference.matrixU().leftCols(k) *
                              values.head(k).cast<Complex>().asDiagonal() *
                              reference.matrixV().leftCols(k).adjoint();
  EXPECT_LT((u * kept.cast<Complex>().asDiagonal() * vt - truncated).norm(), 1e-11) << what;
}

TEST(GramSvdTest, KeepsTheSignificantPartOfIllConditionedMatrices) {
  std::mt19937 rng(33);
  const std::pair<Eigen::Index, Eigen::Index> shapes[] = {{40, 40}, {64, 34}, {34, 70}, {64, 128}, {128, 64}};
  for (const auto& shape : shapes) {
    for (const std::vector<double>& spectrum : IllConditionedSpectra()) {
      ExpectKeepsTheSignificantPart(WithSingularValues(shape.first, shape.second, spectrum, rng),
                                    std::to_string(shape.first) + "x" + std::to_string(shape.second) +
                                        " spectrum of " + std::to_string(spectrum.size()));
    }
  }
}

// Values spread as a random circuit's are, a few of them below the cut.
TEST(GramSvdTest, KeepsTheSignificantPartOfGaussianMatrices) {
  std::mt19937 rng(34);
  std::normal_distribution<double> normal;
  for (const auto& shape : {std::make_pair(64, 64), std::make_pair(48, 96), std::make_pair(96, 40)}) {
    MatrixXcd m(shape.first, shape.second);
    for (Eigen::Index i = 0; i < m.size(); ++i) m(i) = Complex(normal(rng), normal(rng));
    ExpectKeepsTheSignificantPart(m / m.norm(), std::to_string(shape.first) + "x" + std::to_string(shape.second));
  }
}

// With every value at or below the cut the leading one is kept; a zero
// matrix gives the value 0 with unit vectors.
TEST(GramSvdTest, KeepsTheLeadingValueWhenNoneIsSignificant) {
  std::mt19937 rng(35);
  ExpectKeepsTheSignificantPart(1e-5 * WithSingularValues(40, 36, {1.0, 0.5}, rng), "below the cut");
  MatrixXcd u, vt;
  std::vector<double> s;
  ASSERT_EQ(GramThinSvd(MatrixXcd::Zero(36, 40), u, s, vt, kSignificantSquareThreshold), 1);
  EXPECT_EQ(s, std::vector<double>{0.0});
  EXPECT_NEAR(u.norm(), 1.0, 1e-15);
  EXPECT_NEAR(vt.norm(), 1.0, 1e-15);
}

// A Gram matrix whose entries would underflow or overflow in the reduction
// is scaled first: matrices of norm 1e-120 and 1e120 give their values.
TEST(GramSvdTest, DecomposesMatricesOfExtremeNorm) {
  std::mt19937 rng(36);
  const MatrixXcd unit = WithSingularValues(40, 36, {1.0, 0.5, 0.25}, rng);
  const Eigen::JacobiSVD<MatrixXcd> reference(unit);
  for (double scale : {1e-120, 1e120}) {
    MatrixXcd u, vt;
    std::vector<double> s;
    ASSERT_EQ(GramThinSvd(scale * unit, u, s, vt, kSignificantSquareThreshold * scale * scale), 3) << scale;
    for (Eigen::Index i = 0; i < 3; ++i) {
      EXPECT_NEAR(s[static_cast<size_t>(i)] / scale, reference.singularValues()[i], 1e-13) << scale;
    }
    EXPECT_LT((u.adjoint() * u - MatrixXcd::Identity(3, 3)).norm(), 1e-12) << scale;
    EXPECT_LT((vt * vt.adjoint() - MatrixXcd::Identity(3, 3)).norm(), 1e-12) << scale;
    const Eigen::Map<const Eigen::VectorXd> kept(s.data(), 3);
    EXPECT_LT((u * (kept / scale).cast<Complex>().asDiagonal() * vt - unit).norm(), 1e-12) << scale;
  }
}

TEST(GramSvdTest, RefusesAMatrixWithoutNumbers) {
  MatrixXcd m = MatrixXcd::Identity(40, 40);
  m(3, 4) = Complex(std::numeric_limits<double>::quiet_NaN(), 0.0);
  MatrixXcd u, vt;
  std::vector<double> s;
  EXPECT_EQ(GramThinSvd(m, u, s, vt, kSignificantSquareThreshold), 0);
  m(3, 4) = Complex(0.0, std::numeric_limits<double>::infinity());
  EXPECT_EQ(GramThinSvd(m, u, s, vt, kSignificantSquareThreshold), 0);
}

}  // namespace

}  // namespace taviron
