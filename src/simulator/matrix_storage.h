#ifndef TAVIRON_SIMULATOR_MATRIX_STORAGE_H
#define TAVIRON_SIMULATOR_MATRIX_STORAGE_H

#include <Eigen/Dense>

namespace taviron {

// Reshaping a matrix that is kept (a site tensor, per-thread scratch).
//
// Eigen's own resize frees the old storage, then allocates the new and, when
// that allocation fails, leaves the freed pointer in the matrix, which its
// destructor frees a second time. These go through an empty matrix instead:
// a failed allocation leaves the matrix empty and sound, and the old storage
// is given back before the new is taken, so a reshape never holds both.

// Gives m the shape rows x cols; its entries are unspecified when the size
// changes.
inline void ResizeMatrix(Eigen::MatrixXcd& m, Eigen::Index rows, Eigen::Index cols) {
  if (m.size() != rows * cols) Eigen::MatrixXcd().swap(m);
  m.resize(rows, cols);
}

// m := value, for an expression that does not read m itself.
template <typename Expression>
void AssignMatrix(Eigen::MatrixXcd& m, const Eigen::MatrixBase<Expression>& value) {
  ResizeMatrix(m, value.rows(), value.cols());
  m.noalias() = value;
}

}  // namespace taviron

#endif
