#ifndef TAVIRON_SIMULATOR_CORE_SPLIT_H
#define TAVIRON_SIMULATOR_CORE_SPLIT_H

#include <cstdint>
#include <vector>

#include <Eigen/Dense>

#include "simulator/qubit_tensor.h"

namespace taviron {

// A two-site operator on the block index 2 * s_left + s_right: the pair's
// blocks become out(b) = sum_c op(b, c) * in(c).
using PairOperator = Eigen::Matrix4cd;

// The operator Schmidt decomposition op = sum_t A_t (x) B_t across the two
// sites: A_t acts on s_left, B_t on s_right, both 2 x 2. Returns the number
// of terms (1 to 4) whose weight is above 1e-12 of the largest.
int OperatorSchmidtTerms(const PairOperator& op, Eigen::Matrix2cd a[4], Eigen::Matrix2cd b[4]);

// The split of `op` applied to the pair left (two Dl x Dm blocks) and right
// (two Dm x Dr blocks), every Schmidt value already absorbed into them,
// through their factors: an operator of Schmidt rank r makes the two-site
// tensor L' R' with L' of 2 Dl x r Dm and R' of r Dm x 2 Dr. The QR
// factorisation with column pivoting L' P = Q T (T with as many rows as L'
// has rank, PivotedTriangularFactor) leaves the core T P^T R', whose
// truncated SVD keeps the same values and right vectors v as that of the
// whole 2 Dl x 2 Dr tensor (two_site_split.h); the whole tensor's left
// vectors are L' R' v over the values, made orthonormal
// (OrthonormaliseImages). A gate controlled by the left qubit (P0 (x) U0 +
// P1 (x) U1, U0 and U1 apart) takes the projectors as its terms: L' is then
// block diagonal, and factorised block by block; one controlled by the
// right qubit is split so as the pair seen from its other end.
// The method is the QR-then-SVD of a product (Chan, ACM Trans. Math. Softw.
// 8 (1982)) on the factors that the operator Schmidt decomposition gives;
// its gain against the split of the whole tensor is not timed by the
// benchmark (see src/simulator/README.md, "Decomposition routes").
// When r Dm is not below 2 Dl and 2 Dr, false is returned with left and
// right unchanged; otherwise they are replaced as that split would replace
// them, lambda takes the kept values, and the result is true.
bool SplitThroughCore(const PairOperator& op, QubitTensor& left, std::vector<double>& lambda,
                      QubitTensor& right);

// The number of splits the calling thread has done through a core so far;
// tests and benchmarks read it.
uint64_t CoreSplitCount();

}  // namespace taviron

#endif
