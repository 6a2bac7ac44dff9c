#include "simulator/gram_svd.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

#include "simulator/decomposition_workspace.h"
#include "simulator/lapack_library.h"
#include "simulator/matrix_product.h"
#include "simulator/matrix_storage.h"
#include "simulator/small_svd.h"

namespace taviron {

namespace {

using Complex = std::complex<double>;

// The storage of a Gram matrix of a larger order is given back when its
// decomposition ends: taking it anew costs nothing next to the
// decomposition, and a thread that once split a wide bond keeps no tens of
// megabytes that the rest of the process may need, after a run that ran
// out of memory above all.
constexpr Eigen::Index kLargestKeptOrder = 128;

// A Gram matrix whose largest real or imaginary part lies outside these
// is scaled first, as LAPACK's driver would, against overflow and
// underflow in the reduction.
constexpr double kLeastUnscaled = 1e-100;
constexpr double kMostUnscaled = 1e100;

// Eigenvalues (ascending, into ws.eigenvalues) and eigenvectors (into the
// columns of ws.vectors) of the Hermitian matrix whose lower triangle
// ws.gram holds: the steps of LAPACK's zheevd (reduction to tridiagonal
// form, divide and conquer on it, the reduction's reflectors applied to its
// vectors), without the driver zheevd, whose norm of the matrix takes a
// complex modulus per entry: the three calls take 5 to 15 % less than one
// zheevd on sides 32 to 40 (32 x 32 Gaussian: 101 against 107 us, 40 x 40:
// 171 against 188 us), and a 60-qubit run of long-range cx 9 % less (120.8
// against 131.8 ms), measured with `taviron_bench 1 crossover` and
// `taviron_bench 7 long-range` against a build calling zheevd instead.
bool Eigendecompose(const LapackRoutines& library, GramSvdStorage& ws, LibraryWorkSizes& work_sizes) {
  const LapackInt n = static_cast<LapackInt>(ws.gram.rows());
  const char lower = 'L';
  const char left = 'L';
  const char none = 'N';
  const char tridiagonal = 'I';
  LapackInt info = 0;
  GrowToAtLeast(ws.eigenvalues, n);
  GrowToAtLeast(ws.off_diagonal, n);
  GrowToAtLeast(ws.tau, n);
  ResizeMatrix(ws.vectors, n, n);
  LibraryWorkSizes::Sizes& sizes = work_sizes.Of('h', n, n);
  if (sizes[0] == 0) {
    const LapackInt query = -1;
    Complex reduce = 0.0, solve = 0.0, apply = 0.0;
    double rwork = 0.0;
    LapackInt iwork = 0;
    library.zhetrd(&lower, &n, ws.gram.data(), &n, ws.eigenvalues.data(), ws.off_diagonal.data(),
                   ws.tau.data(), &reduce, &query, &info, 1);
    if (info != 0) return false;
    library.zstedc(&tridiagonal, &n, ws.eigenvalues.data(), ws.off_diagonal.data(), ws.vectors.data(),
                   &n, &solve, &query, &rwork, &query, &iwork, &query, &info, 1);
    if (info != 0) return false;
    library.zunmtr(&left, &lower, &none, &n, &n, ws.gram.data(), &n, ws.tau.data(), ws.vectors.data(),
                   &n, &apply, &query, &info, 1, 1, 1);
    if (info != 0) return false;
    const double most = std::max({reduce.real(), solve.real(), apply.real(), 1.0});
    sizes = {static_cast<LapackInt>(most), std::max<LapackInt>(1, static_cast<LapackInt>(rwork)),
             std::max<LapackInt>(1, iwork)};
  }
  GrowToAtLeast(ws.work, sizes[0]);
  GrowToAtLeast(ws.rwork, sizes[1]);
  GrowToAtLeast(ws.iwork, sizes[2]);
  double largest = 0.0;
  for (LapackInt j = 0; j < n; ++j) {
    for (LapackInt i = j; i < n; ++i) {
      largest = std::max({largest, std::abs(ws.gram(i, j).real()), std::abs(ws.gram(i, j).imag())});
    }
  }
  const bool scaled = largest > 0.0 && (largest < kLeastUnscaled || largest > kMostUnscaled);
  const double scale = scaled ? 1.0 / largest : 1.0;
  if (scaled) ws.gram *= scale;
  library.zhetrd(&lower, &n, ws.gram.data(), &n, ws.eigenvalues.data(), ws.off_diagonal.data(),
                 ws.tau.data(), ws.work.data(), &sizes[0], &info, 1);
  if (info != 0) return false;
  library.zstedc(&tridiagonal, &n, ws.eigenvalues.data(), ws.off_diagonal.data(), ws.vectors.data(), &n,
                 ws.work.data(), &sizes[0], ws.rwork.data(), &sizes[1], ws.iwork.data(), &sizes[2], &info, 1);
  if (info != 0) return false;
  library.zunmtr(&left, &lower, &none, &n, &n, ws.gram.data(), &n, ws.tau.data(), ws.vectors.data(), &n,
                 ws.work.data(), &sizes[0], &info, 1, 1, 1);
  if (info != 0) return false;
  if (scaled) {
    for (LapackInt i = 0; i < n; ++i) ws.eigenvalues[static_cast<size_t>(i)] /= scale;
  }
  return true;
}

}  // namespace

Eigen::Index GramThinSvd(const MatrixXcd& m, MatrixXcd& u, std::vector<double>& s, MatrixXcd& vt,
                         double square_threshold) {
  if (m.size() == 0 || !m.allFinite() || !OpenLapackLibrary()) return 0;
  const DecompositionScope scope;
  GramSvdStorage& ws = scope->gram;
  const bool wide = m.rows() <= m.cols();
  const Eigen::Index n = std::min(m.rows(), m.cols());
  const ReleasedOnFailure<GramSvdStorage> release(ws, n > kLargestKeptOrder);
  const Eigen::Index depth = std::max(m.rows(), m.cols());
  ResizeMatrix(ws.gram, n, n);
  {
    const LibraryCallGuard call;
    const LapackRoutines& library = call.routines();
    const LapackInt order = static_cast<LapackInt>(n);
    const LapackInt inner = static_cast<LapackInt>(depth);
    const LapackInt lda = static_cast<LapackInt>(m.rows());
    const double one = 1.0;
    const double zero = 0.0;
    const char lower = 'L';
    const char trans = wide ? 'N' : 'C';
    library.zherk(&lower, &trans, &order, &inner, &one, m.data(), &lda, &zero, ws.gram.data(),
                  &order, 1, 1);
    if (!Eigendecompose(library, ws, scope->work_sizes)) return 0;
  }

  // Values in descending order; the kept ones, at least the leading one.
  s.resize(static_cast<size_t>(n));
  Eigen::Index k = 0;
  for (Eigen::Index i = 0; i < n; ++i) {
    const double square = std::max(0.0, ws.eigenvalues[static_cast<size_t>(n - 1 - i)]);
    s[static_cast<size_t>(i)] = std::sqrt(square);
    if (square_threshold < square) k = i + 1;
  }
  k = std::max<Eigen::Index>(k, 1);
  s.resize(static_cast<size_t>(k));
  // The short side's vectors, the eigenvectors of the kept values; the
  // long side's, the images of m over the values.
  MatrixXcd& short_side = wide ? u : ws.images;
  ResizeMatrix(short_side, n, k);
  for (Eigen::Index i = 0; i < k; ++i) short_side.col(i) = ws.vectors.col(n - 1 - i);
  MatrixXcd& long_side = wide ? ws.images : u;
  ResizeMatrix(long_side, depth, k);
  if (!LibraryProduct(m, wide ? Factor::kAdjoint : Factor::kAsIs, short_side, Factor::kAsIs, long_side)) {
    return 0;
  }
  OrthonormaliseImages(long_side, s);
  // Either way ws.images holds V.
  AssignMatrix(vt, ws.images.adjoint());
  return k;
}

}  // namespace taviron
