#ifndef TAVIRON_SIMULATOR_TWO_SITE_SPLIT_H
#define TAVIRON_SIMULATOR_TWO_SITE_SPLIT_H

#include <cstdint>
#include <vector>

#include <Eigen/Dense>

#include "simulator/qubit_tensor.h"
#include "simulator/significant_square_threshold.h"

namespace taviron {

using Eigen::MatrixXcd;

// Kept values are renormalised when their squares sum differs from 1 by more.
constexpr double kRenormaliseTolerance = 1e-9;

// A pair update goes through the smaller core of core_split.h only when
// both outer bonds are at least this wide: below, the QR factorisation
// costs more than it saves.
constexpr Eigen::Index kCoreSplitMinBond = 8;

// The number of singular value decompositions the calling thread has run so
// far (every split goes through one); benchmarks and tests read it.
uint64_t DecompositionCount();

// m = u diag(s) vt with its significant singular values only (at least
// one), renormalised as TruncateSingularValues does, through the routes of
// svd_routes.h: u is r x k with
// orthonormal columns, s holds the k values in descending order, vt is
// k x c with orthonormal rows. Returns k. Only the first k columns of u and
// rows of vt are meaningful; both may be larger.
Eigen::Index DecomposeAndTruncate(const MatrixXcd& m, MatrixXcd& u, std::vector<double>& s,
                                  MatrixXcd& vt);

// The number of values x with threshold < x * x.
int64_t CountSignificantSingularValues(std::vector<double> values, double threshold);

// Cuts u (r x m) and v (c x m) to their first k columns and s to its first k
// values, k counting the significant values (at least one is kept); then
// renormalises the kept values so that their squares sum to 1 when they are
// off by more than the tolerance.
void TruncateSingularValues(MatrixXcd& u, std::vector<double>& s, MatrixXcd& v);

// Splits a two-site tensor (four Dl x Dr blocks, block 2 * s_left + s_right)
// into a left site (two Dl x k blocks), the k Schmidt values of the bond
// between them, and a right site (two k x Dr blocks). The tensor is laid out
// as one 2 Dl x 2 Dr matrix: row s_left * Dl + (left bond index), column
// s_right * Dr + (right bond index). This is the layout the SVD works on, so
// the gate path builds it directly.
void SplitTwoSiteMatrix(const MatrixXcd& m, Eigen::Index dl, Eigen::Index dr, QubitTensor& left,
                        std::vector<double>& lambda, QubitTensor& right);

}  // namespace taviron

#endif
