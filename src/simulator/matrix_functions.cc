/*
 * Thin wrappers over Eigen that conjugate, join, halve and multiply complex matrices elementwise,
 * writing kept outputs through AssignMatrix.
 */
#include "simulator/matrix_functions.h"

#include <new>

#include "simulator/matrix_storage.h"

namespace taviron {

MatrixXcd ConjugateMatrix(const MatrixXcd& m) { return m.conjugate(); }

MatrixXcd AdjointMatrix(const MatrixXcd& m) { return m.adjoint(); }

// With side_by_side 1 and equal row counts the columns are joined (2x3 beside 2x1 gives 2x4); with
// 0 and equal column counts the rows are stacked; any other flag or mismatch returns a copy of a.
MatrixXcd ConcatenateMatrices(const MatrixXcd& a, const MatrixXcd& b, int side_by_side) {
  if (side_by_side == 1 && a.rows() == b.rows()) {
    MatrixXcd result(a.rows(), a.cols() + b.cols());
    result << a, b;
    return result;
  }
  if (side_by_side == 0 && a.cols() == b.cols()) {
    MatrixXcd result(a.rows() + b.rows(), a.cols());
    result << a, b;
    return result;
  }
  return a;
}

void SplitMatrix(const MatrixXcd& m, MatrixXcd& first, MatrixXcd& second, int by_columns) {
  // An odd dimension or any other flag leaves first and second untouched.
  if (by_columns == 1 && m.cols() % 2 == 0) {
    const Eigen::Index half = m.cols() / 2;
    AssignMatrix(first, m.leftCols(half));
    AssignMatrix(second, m.rightCols(half));
  } else if (by_columns == 0 && m.rows() % 2 == 0) {
    const Eigen::Index half = m.rows() / 2;
    AssignMatrix(first, m.topRows(half));
    AssignMatrix(second, m.bottomRows(half));
  }
}

int32_t ElementwiseProduct(const MatrixXcd& a, const MatrixXcd& b, MatrixXcd& out) {
  // Shapes are checked before anything is allocated.
  if (a.rows() != b.rows() || a.cols() != b.cols()) return kElementwiseShapeMismatch;
  try {
    AssignMatrix(out, a.cwiseProduct(b));
  } catch (const std::bad_alloc&) {
    // The failed allocation leaves out empty.
    return kElementwiseNoMemory;
  }
  return kElementwiseOk;
}

}  // namespace taviron
