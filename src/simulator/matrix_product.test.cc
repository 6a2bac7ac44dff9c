#include "simulator/matrix_product.h"

#include <gtest/gtest.h>

#include <complex>
#include <random>

namespace taviron {

namespace {

using Eigen::MatrixXcd;

MatrixXcd RandomMatrix(Eigen::Index rows, Eigen::Index cols, std::mt19937& rng) {
  std::normal_distribution<double> normal;
  MatrixXcd m(rows, cols);
  for (Eigen::Index i = 0; i < m.size(); ++i) m(i) = std::complex<double>(normal(rng), normal(rng));
  return m;
}

// Small and thin products (Eigen) and wide ones (the library) agree with a
// plain sum, into a whole matrix and into a block of a larger one, from
// operands that are blocks of larger matrices too.
TEST(MatrixProductTest, AgreesWithThePlainSumInEveryShape) {
  std::mt19937 rng(5);
  const struct {
    Eigen::Index rows, inner, cols;
  } shapes[] = {{1, 1, 1}, {2, 3, 4}, {2, 64, 64}, {64, 2, 64}, {16, 16, 16}, {20, 17, 33}, {64, 32, 64}};
  for (const auto& shape : shapes) {
    const MatrixXcd a_whole = RandomMatrix(shape.rows + 3, shape.inner + 2, rng);
    const MatrixXcd b_whole = RandomMatrix(shape.inner + 1, shape.cols + 4, rng);
    const auto a = a_whole.block(1, 2, shape.rows, shape.inner);
    const auto b = b_whole.block(1, 3, shape.inner, shape.cols);
    MatrixXcd expected = MatrixXcd::Zero(shape.rows, shape.cols);
    for (Eigen::Index i = 0; i < shape.rows; ++i) {
      for (Eigen::Index j = 0; j < shape.cols; ++j) {
        for (Eigen::Index k = 0; k < shape.inner; ++k) expected(i, j) += a(i, k) * b(k, j);
      }
    }
    const double tolerance = 1e-12 * static_cast<double>(shape.inner);
    MatrixXcd whole(shape.rows, shape.cols);
    MultiplyInto(a, b, whole);
    EXPECT_LT((whole - expected).cwiseAbs().maxCoeff(), tolerance) << shape.rows << "x" << shape.inner
                                                                   << "x" << shape.cols;
    MatrixXcd larger = MatrixXcd::Constant(shape.rows + 2, shape.cols + 3, 7.0);
    MultiplyInto(a, b, larger.block(2, 1, shape.rows, shape.cols));
    EXPECT_LT((larger.block(2, 1, shape.rows, shape.cols) - expected).cwiseAbs().maxCoeff(), tolerance);
    // Nothing outside the block is written.
    larger.block(2, 1, shape.rows, shape.cols).setConstant(7.0);
    EXPECT_EQ(larger, MatrixXcd::Constant(shape.rows + 2, shape.cols + 3, 7.0));
  }
}

}  // namespace

}  // namespace taviron
