#ifndef TAVIRON_SIMULATOR_SMALL_SVD_H
#define TAVIRON_SIMULATOR_SMALL_SVD_H

#include <vector>

#include <Eigen/Dense>

namespace taviron {

using Eigen::MatrixXcd;

// The thin singular value decomposition m = u diag(s) vt of a small matrix,
// written for the two-site and one-site splits, without LAPACK's fixed cost
// per call: a Householder QR with column pivoting of m (or of its adjoint
// when m is wide) reveals the numerical rank k, and the one-sided Jacobi
// method orthogonalises the k kept rows of R, which gives the values and
// the vectors of the short side; those of the long side are m (or m^H)
// times these over their values, the ones of small values made orthogonal
// to the others again. A matrix of one or two columns (rows) goes to the
// Jacobi method directly, its 2 x 2 rotations gathered. u is r x k with
// orthonormal columns, s holds the k values in descending order, vt is
// k x c with orthonormal rows. Singular
// values below 1e-14 times the Frobenius norm of m are left out (k counts
// the others, and is 1 for a zero matrix, whose value is 0). False when m
// holds a value that is no number or the method does not converge; the
// outputs are then undefined. Storage is kept per thread. Without `trim`,
// u keeps min(r, c) columns and vt as many rows, of which the first k are
// the factors' and the others undefined: a caller that reuses them then
// does not reshape them whenever k changes.
//
// The method: one-sided Jacobi (Hestenes, J. SIAM 6 (1958); Golub and Van
// Loan, Matrix Computations, 4th ed., section 8.6.4) after a QR with
// column pivoting (Businger and Golub, Numer. Math. 7 (1965)), the
// preconditioning of Drmac and Veselic (SIAM J. Matrix Anal. Appl. 29
// (2008)), which leaves the Jacobi sweeps the rows of R, nearly orthogonal
// already, and keeps the accuracy of the small values (Demmel and Veselic,
// SIAM J. Matrix Anal. Appl. 13 (1992)). Without LAPACK's fixed cost per
// call it takes 1.3 to 19 times less than zgesdd up to a side of 31 (2 x 1:
// 0.06 against 1.16 us; 24 x 24 Gaussian: 76 against 99 us; 31 x 31 equal
// values: 27 against 87 us), `taviron_bench 1 svd` and `1 crossover` on one
// processor (svd_routes.h).
bool SmallThinSvd(const MatrixXcd& m, MatrixXcd& u, std::vector<double>& s, MatrixXcd& vt, bool trim);
inline bool SmallThinSvd(const MatrixXcd& m, MatrixXcd& u, std::vector<double>& s, MatrixXcd& vt) {
  return SmallThinSvd(m, u, s, vt, true);
}

// The Householder QR with column pivoting of m (rows >= cols), m P = Q R,
// that SmallThinSvd starts with, for a factor r = R P^T of m = Q r: R keeps
// the k rows that reveal the rank (those whose trailing block is above
// 1e-14 of m's norm, at least one; all zero for a zero m), so r is k x
// cols and Q has k orthonormal columns. Returns k. Storage is kept per
// thread.
Eigen::Index PivotedTriangularFactor(const MatrixXcd& m, MatrixXcd& r);

// Makes the columns of y orthonormal, column i being m v_i (to any scale)
// for a matrix m with right singular vectors v_i and values `values` (in
// descending order, one for each column): the rounding of the product
// leaves column i an error of about epsilon times s_0 / s_i relative to its
// length, mostly along the columns of larger values. So every column is
// scaled to unit length, and those whose value is below a tenth of the
// largest are made orthogonal to the columns before them again, which
// leaves the others alone. With `over_values`, column i is m v_i / s_i,
// of unit length already to within that error, and the columns of the
// larger values are left as they are.
void OrthonormaliseImages(Eigen::Ref<MatrixXcd> y, const std::vector<double>& values, bool over_values = false);

}  // namespace taviron

#endif
