/*
 * Holds one site's tensor as a list of matrices, one block for each value of the site's qubits,
 * and does the local work the chain needs. Gates mix the blocks element by element. ScaleByLambda
 * multiplies or divides rows or columns by a bond's Schmidt values. ContractPair joins two
 * neighbouring tensors across a bond. Both scaling paths skip all work when IsTrivialBond holds
 * for the bond.
 */
#include "simulator/qubit_tensor.h"

#include <algorithm>
#include <array>
#include <utility>

#include "simulator/matrix_storage.h"

namespace taviron {

namespace {

using Complex = std::complex<double>;

// Scales every block's rows (or columns) by lambda, multiplying or dividing.
template <typename Op>
void ScaleBlocks(std::vector<MatrixXcd>& blocks, const std::vector<double>& lambda,
                 LambdaSide side, Op op) {
  if (blocks.empty()) return;
  // Every block is assumed to have block 0's shape. kRows reads lambda at each row index and
  // kColumns at each column index, so lambda needs that many entries.
  const Eigen::Index rows = blocks[0].rows();
  const Eigen::Index cols = blocks[0].cols();
  for (MatrixXcd& block : blocks) {
    for (Eigen::Index k = 0; k < cols; ++k) {
      Complex* column = block.data() + k * rows;
      if (side == LambdaSide::kColumns) {
        const double factor = lambda[static_cast<size_t>(k)];
        for (Eigen::Index j = 0; j < rows; ++j) column[j] = op(column[j], factor);
      } else {
        for (Eigen::Index j = 0; j < rows; ++j) {
          column[j] = op(column[j], lambda[static_cast<size_t>(j)]);
        }
      }
    }
  }
}

}  // namespace

// A site of bond dimension 1 holding amplitude a0 for value 0 and a1 for value 1.
QubitTensor::QubitTensor(std::complex<double> a0, std::complex<double> a1) : blocks(2) {
  blocks[0].resize(1, 1);
  blocks[0](0, 0) = a0;
  blocks[1].resize(1, 1);
  blocks[1](0, 0) = a1;
}

QubitTensor::QubitTensor(std::vector<MatrixXcd> blocks_in) : blocks(std::move(blocks_in)) {}

QubitTensor& QubitTensor::operator=(const QubitTensor& other) {
  // Without this check, copying a tensor onto itself would resize and assign each block from
  // itself.
  if (this == &other) return *this;
  blocks.resize(other.blocks.size());
  for (size_t b = 0; b < blocks.size(); ++b) AssignMatrix(blocks[b], other.blocks[b]);
  return *this;
}

void QubitTensor::ApplyGate(const MatrixXcd& gate) {
  if (gate.rows() == 2 && gate.cols() == 2 && blocks.size() >= 2) {
    // The common case: two blocks combined element by element in place.
    const Complex g00 = gate(0, 0), g01 = gate(0, 1), g10 = gate(1, 0), g11 = gate(1, 1);
    Complex* b0 = blocks[0].data();
    Complex* b1 = blocks[1].data();
    const Eigen::Index size = blocks[0].size();
    for (Eigen::Index p = 0; p < size; ++p) {
      // Both old values are read before either is written, because b0[p] is overwritten first and
      // b1 still needs its old value.
      const Complex x0 = b0[p];
      const Complex x1 = b1[p];
      b0[p] = g00 * x0 + g01 * x1;
      b1[p] = g10 * x0 + g11 * x1;
    }
    return;
  }
  // Any other shape acts on the first min(gate columns, block count) blocks, for example a 4x4
  // gate on the four blocks of a contracted pair.
  std::vector<int> idx(std::min(static_cast<size_t>(gate.cols()), blocks.size()));
  for (size_t j = 0; j < idx.size(); ++j) idx[j] = static_cast<int>(j);
  ApplyGateToBlocks(gate, idx);
}

void QubitTensor::ApplyGateToBlocks(const MatrixXcd& gate, const std::vector<int>& idx) {
  if (blocks.empty() || idx.empty()) return;
  const size_t count = idx.size();
  // Clamping to the list length keeps a gate larger than the listed blocks from reading or writing
  // past them. Gate rows and columns beyond the list are ignored.
  const Eigen::Index in_count = std::min<Eigen::Index>(gate.cols(), static_cast<Eigen::Index>(count));
  const Eigen::Index out_count = std::min<Eigen::Index>(gate.rows(), static_cast<Eigen::Index>(count));
  const Eigen::Index size = blocks[0].size();
  // Block pointers and the old values at one element position, gathered
  // before any output is written. Gates act on at most four blocks here; a
  // larger gate gets heap buffers once per call, never per element.
  constexpr size_t kSmall = 4;
  std::array<Complex, kSmall> small_old{};
  std::array<Complex*, kSmall> small_data{};
  std::vector<Complex> large_old;
  std::vector<Complex*> large_data;
  Complex* old = small_old.data();
  Complex** data = small_data.data();
  if (count > kSmall) {
    large_old.resize(count);
    large_data.resize(count);
    old = large_old.data();
    data = large_data.data();
  }
  for (size_t j = 0; j < count; ++j) data[j] = blocks[static_cast<size_t>(idx[j])].data();
  for (Eigen::Index p = 0; p < size; ++p) {
    // The old values are gathered first because output i overwrites block idx[i], which later
    // outputs at the same position still read.
    for (Eigen::Index j = 0; j < in_count; ++j) old[j] = data[j][p];
    for (Eigen::Index i = 0; i < out_count; ++i) {
      Complex sum = 0.0;
      for (Eigen::Index j = 0; j < in_count; ++j) sum += gate(i, j) * old[j];
      data[i][p] = sum;
    }
  }
}

void QubitTensor::ScaleByLambda(const std::vector<double>& lambda, LambdaSide side,
                                LambdaMode mode) {
  // A trivial bond would scale by ones, so nothing is done.
  if (IsTrivialBond(lambda)) return;
  if (mode == LambdaMode::kMultiply) {
    ScaleBlocks(blocks, lambda, side, [](Complex v, double f) { return v * f; });
  } else {
    ScaleBlocks(blocks, lambda, side, [](Complex v, double f) { return v / f; });
  }
}

QubitTensor QubitTensor::ContractPair(const QubitTensor& left, const std::vector<double>& lambda,
                                      const QubitTensor& right) {
  const size_t right_count = right.blocks.size();
  QubitTensor result;
  // Result block s1 * right_count + s2 puts the left value in the high digit. For two 2-block
  // tensors this gives four blocks, and block 2 is left[1] times right[0].
  result.blocks.resize(left.blocks.size() * right_count);
  const bool trivial = IsTrivialBond(lambda);
  MatrixXcd scaled;
  for (size_t s1 = 0; s1 < left.blocks.size(); ++s1) {
    const MatrixXcd* factor = &left.blocks[s1];
    if (!trivial) {
      // The lambda-scaled copy of left block s1 is made once and reused for every right block.
      AssignMatrix(scaled, left.blocks[s1]);
      for (Eigen::Index k = 0; k < scaled.cols(); ++k) {
        scaled.col(k) *= lambda[static_cast<size_t>(k)];
      }
      factor = &scaled;
    }
    for (size_t s2 = 0; s2 < right_count; ++s2) {
      result.blocks[s1 * right_count + s2].noalias() = *factor * right.blocks[s2];
    }
  }
  return result;
}

}  // namespace taviron
