#include "simulator/matrix_storage.h"

#include <complex>
#include <new>

#include <gtest/gtest.h>

namespace taviron {

namespace {

using Eigen::Index;
using Eigen::MatrixXcd;

MatrixXcd Filled(Index rows, Index cols, double seed) {
  MatrixXcd m(rows, cols);
  for (Index i = 0; i < m.size(); ++i) m(i) = std::complex<double>(seed + i, seed - i);
  return m;
}

// A shape whose storage no machine can give: the allocation fails at once.
constexpr Index kHugeRows = Index{1} << 40;
constexpr Index kHugeCols = Index{1} << 20;

TEST(MatrixStorageTest, ReshapesAndAssignsAcrossSizes) {
  struct Case {
    Index from_rows, from_cols, to_rows, to_cols;
  };
  const Case cases[] = {{0, 0, 3, 2}, {3, 2, 2, 3}, {3, 2, 5, 7}, {5, 7, 1, 1}, {4, 4, 0, 0}};
  for (const Case& c : cases) {
    MatrixXcd m = Filled(c.from_rows, c.from_cols, 1.0);
    ResizeMatrix(m, c.to_rows, c.to_cols);
    EXPECT_EQ(m.rows(), c.to_rows);
    EXPECT_EQ(m.cols(), c.to_cols);
    const MatrixXcd source = Filled(c.to_cols + 1, c.to_rows + 2, 9.0);
    AssignMatrix(m, source.transpose());
    EXPECT_EQ(m, MatrixXcd(source.transpose()));
  }
}

TEST(MatrixStorageTest, AFailedAllocationLeavesAnEmptySoundMatrix) {
  // Eigen's own resize would keep its freed storage here, and free it again
  // when the matrix is reshaped or destroyed.
  MatrixXcd m = Filled(3, 3, 2.0);
  EXPECT_THROW(ResizeMatrix(m, kHugeRows, kHugeCols), std::bad_alloc);
  EXPECT_EQ(m.size(), 0);
  MatrixXcd kept = Filled(2, 2, 4.0);
  EXPECT_THROW(AssignMatrix(kept, MatrixXcd::Zero(1, 1).replicate(kHugeRows, kHugeCols)),
               std::bad_alloc);
  EXPECT_EQ(kept.size(), 0);
  AssignMatrix(m, Filled(2, 3, 5.0));
  EXPECT_EQ(m, Filled(2, 3, 5.0));
}

}  // namespace

}  // namespace taviron
