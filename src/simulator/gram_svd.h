#ifndef TAVIRON_SIMULATOR_GRAM_SVD_H
#define TAVIRON_SIMULATOR_GRAM_SVD_H

#include <vector>

#include <Eigen/Dense>

namespace taviron {

using Eigen::MatrixXcd;

// The significant part of the thin singular value decomposition m = u
// diag(s) vt, through the eigendecomposition of the Gram matrix of m's
// short side (m m^H when m is wide, m^H m when it is tall), by the steps
// of LAPACK's divide-and-conquer eigensolver (zhetrd, zstedc, zunmtr; the
// tridiagonal divide and conquer of Cuppen, Numer. Math. 36 (1981), made
// stable by Gu and Eisenstat, SIAM J. Matrix Anal. Appl. 16 (1995)). The
// SVD through the Gram matrix is the textbook relation of the singular
// values to the eigenvalues of A^H A (Golub and Van Loan, Matrix
// Computations, 4th ed., section 8.6), whose loss of accuracy in the small
// values is what the threshold below keeps out of the split. On the shapes
// the splits meet it takes 1.3 to 2.8 times less than zgesdd (32 x 64
// falling values: 81 against 216 us; 36 x 72 Gaussian: 157 against 348 us),
// `taviron_bench 1 crossover` on one processor (svd_routes.h).
//
// The values are the square roots of the Gram matrix's eigenvalues, whose
// error is about epsilon times s_0^2: a value s is known to within about
// epsilon s_0^2 / s, which for the values a split keeps (s^2 above 1e-8 of
// a state of norm 1) is below 1e-8 of s, and their squares, the weights
// the split keeps, to within about epsilon. A value is kept when its
// square is above `square_threshold`, the leading one always. The short
// side's vectors are the eigenvectors; the long side's are formed for the
// kept values only, as the images of m (m^H) over the values, made
// orthonormal by OrthonormaliseImages, since the images of small values
// carry the Gram matrix's rounding magnified by s_0^2 / s^2.
//
// u is r x k with orthonormal columns, s holds the k kept values in
// descending order, vt is k x c with orthonormal rows. Returns k, or 0
// when m holds a value that is no number, or the library cannot be opened
// or does not converge; the outputs are then undefined. Storage is kept
// per thread.
Eigen::Index GramThinSvd(const MatrixXcd& m, MatrixXcd& u, std::vector<double>& s, MatrixXcd& vt,
                         double square_threshold);

}  // namespace taviron

#endif
