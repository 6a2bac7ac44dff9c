#ifndef TAVIRON_SIMULATOR_MATRIX_STORAGE_H
#define TAVIRON_SIMULATOR_MATRIX_STORAGE_H

#include <cstddef>
#include <exception>
#include <vector>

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

// Grows a kept work array to at least `size` elements; it never shrinks.
template <typename T, typename Size>
void GrowToAtLeast(std::vector<T>& v, Size size) {
  if (v.size() < static_cast<size_t>(size)) v.resize(static_cast<size_t>(size));
}

// Per-thread scratch that a step reuses from one call to the next gives its
// storage back when an exception (memory running out, most often) leaves
// the step: a failed run must not keep the room it had taken. With
// `release_anyway` it gives it back however the step ends, for storage too
// large to keep between calls.
template <typename Scratch>
class ReleasedOnFailure {
 public:
  explicit ReleasedOnFailure(Scratch& scratch, bool release_anyway = false)
      : scratch_(scratch), release_anyway_(release_anyway), unwinding_(std::uncaught_exceptions()) {}
  ~ReleasedOnFailure() {
    if (release_anyway_ || std::uncaught_exceptions() > unwinding_) scratch_ = Scratch();
  }
  ReleasedOnFailure(const ReleasedOnFailure&) = delete;
  ReleasedOnFailure& operator=(const ReleasedOnFailure&) = delete;

 private:
  Scratch& scratch_;
  bool release_anyway_;
  int unwinding_;
};

}  // namespace taviron

#endif
