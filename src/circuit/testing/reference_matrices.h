#ifndef TAVIRON_CIRCUIT_TESTING_REFERENCE_MATRICES_H
#define TAVIRON_CIRCUIT_TESTING_REFERENCE_MATRICES_H

// Test-only: the building blocks of textbook gate matrices (Pauli matrices,
// projectors, Kronecker products, exponentials of Pauli terms written out
// with cos and sin, controlled forms as projector sums), written from their
// formulas and independent of the gate tables and of the library's matrix
// constants. A gate's matrix indexes its basis with its first operand as
// the low bit (2 * q1 + q0 for two operands), so Kron(a, b) applies a to
// the later operands and b to the earlier ones.

#include <cmath>
#include <complex>

#include <Eigen/Dense>

namespace taviron {

namespace reference_matrices {

using Complex = std::complex<double>;
using Eigen::MatrixXcd;

inline const Complex kI(0, 1);

inline MatrixXcd M2(Complex a, Complex b, Complex c, Complex d) {
  MatrixXcd m(2, 2);
  m << a, b, c, d;
  return m;
}

inline MatrixXcd PauliI() { return M2(1, 0, 0, 1); }
inline MatrixXcd PauliX() { return M2(0, 1, 1, 0); }
inline MatrixXcd PauliY() { return M2(0, -kI, kI, 0); }
inline MatrixXcd PauliZ() { return M2(1, 0, 0, -1); }
// |0><0| and |1><1|.
inline MatrixXcd P0() { return M2(1, 0, 0, 0); }
inline MatrixXcd P1() { return M2(0, 0, 0, 1); }

// (X + Z) / sqrt(2).
inline MatrixXcd Hadamard() { return (PauliX() + PauliZ()) / std::sqrt(2.0); }

// The square root of X whose eigenvalues are 1 and i: ((1 + i) I + (1 - i) X) / 2.
inline MatrixXcd SqrtX() { return ((1.0 + kI) * PauliI() + (1.0 - kI) * PauliX()) / 2.0; }

// e^(i x).
inline Complex E(double x) { return std::polar(1.0, x); }

// high (x) low: low acts on the low bits of the basis index.
inline MatrixXcd Kron(const MatrixXcd& high, const MatrixXcd& low) {
  MatrixXcd result(high.rows() * low.rows(), high.cols() * low.cols());
  for (Eigen::Index a = 0; a < high.rows(); ++a)
    for (Eigen::Index c = 0; c < high.cols(); ++c)
      result.block(a * low.rows(), c * low.cols(), low.rows(), low.cols()) = high(a, c) * low;
  return result;
}

// Kron(a, b, c) = a (x) b (x) c: the last factor acts on the first operand.
template <class... More>
MatrixXcd Kron(const MatrixXcd& high, const MatrixXcd& next, const More&... more) {
  return Kron(high, Kron(next, more...));
}

// |1...1><1...1| on `count` operands (the 1x1 identity for none).
inline MatrixXcd AllOnes(int count) {
  MatrixXcd projector = MatrixXcd::Identity(1, 1);
  for (int k = 0; k < count; ++k) projector = Kron(P1(), projector);
  return projector;
}

// u on the operand after `controls` controls (the first operands) when
// every control is 1: P(all 1) (x) u + (I - P(all 1)) (x) I.
inline MatrixXcd Controlled(const MatrixXcd& u, int controls = 1) {
  const MatrixXcd all = AllOnes(controls);
  const MatrixXcd rest = MatrixXcd::Identity(all.rows(), all.cols()) - all;
  return Kron(u, all) + Kron(MatrixXcd::Identity(u.rows(), u.cols()), rest);
}

// exp(-i theta/2 P) = cos(theta/2) I - i sin(theta/2) P for a Pauli term P
// (P squared the identity).
inline MatrixXcd PauliExp(double theta, const MatrixXcd& pauli_term) {
  return std::cos(theta / 2) * MatrixXcd::Identity(pauli_term.rows(), pauli_term.cols()) -
         kI * std::sin(theta / 2) * pauli_term;
}

// diag(1, e^(i lambda)).
inline MatrixXcd Phase(double lambda) { return P0() + E(lambda) * P1(); }

// The general one-qubit rotation of OpenQASM's U.
inline MatrixXcd U(double theta, double phi, double lambda) {
  const double c = std::cos(theta / 2), s = std::sin(theta / 2);
  return M2(c, -E(lambda) * s, E(phi) * s, E(phi + lambda) * c);
}

// The exchange of two operands, (I + XX + YY + ZZ) / 2.
inline MatrixXcd Swap() {
  return 0.5 * (MatrixXcd::Identity(4, 4) + Kron(PauliX(), PauliX()) + Kron(PauliY(), PauliY()) +
                Kron(PauliZ(), PauliZ()));
}

}  // namespace reference_matrices

}  // namespace taviron

#endif
