#include "simulator/gram_svd.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <map>

#include "simulator/lapack_library.h"
#include "simulator/matrix_product.h"
#include "simulator/matrix_storage.h"
#include "simulator/small_svd.h"

namespace taviron {

namespace {

using Complex = std::complex<double>;

// Storage of one thread, reused from one decomposition to the next.
struct Workspace {
  MatrixXcd gram;  // the Gram matrix, then its eigenvectors
  MatrixXcd images;
  std::vector<double> eigenvalues;
  std::vector<Complex> work;
  std::vector<double> rwork;
  std::vector<lapack_int> iwork;
  // zheevd's work sizes (complex, real, integer) for each order met so far.
  std::map<lapack_int, std::array<lapack_int, 3>> work_sizes;
};

Workspace& ThreadWorkspace() {
  thread_local Workspace workspace;
  return workspace;
}

// Eigenvalues (ascending, into ws.eigenvalues) and eigenvectors (into the
// columns of ws.gram) of the Hermitian matrix whose lower triangle ws.gram
// holds.
bool Eigendecompose(const LapackRoutines& library, Workspace& ws) {
  const lapack_int n = static_cast<lapack_int>(ws.gram.rows());
  const char jobz = 'V';
  const char lower = 'L';
  lapack_int info = 0;
  std::array<lapack_int, 3>& sizes = ws.work_sizes[n];
  if (sizes[0] == 0) {
    Complex work = 0.0;
    double rwork = 0.0;
    lapack_int iwork = 0;
    const lapack_int query = -1;
    library.zheevd(&jobz, &lower, &n, ws.gram.data(), &n, ws.eigenvalues.data(), &work, &query,
                   &rwork, &query, &iwork, &query, &info, 1, 1);
    if (info != 0) return false;
    sizes = {std::max<lapack_int>(1, static_cast<lapack_int>(work.real())),
             std::max<lapack_int>(1, static_cast<lapack_int>(rwork)), std::max<lapack_int>(1, iwork)};
  }
  if (ws.work.size() < static_cast<size_t>(sizes[0])) ws.work.resize(static_cast<size_t>(sizes[0]));
  if (ws.rwork.size() < static_cast<size_t>(sizes[1])) ws.rwork.resize(static_cast<size_t>(sizes[1]));
  if (ws.iwork.size() < static_cast<size_t>(sizes[2])) ws.iwork.resize(static_cast<size_t>(sizes[2]));
  library.zheevd(&jobz, &lower, &n, ws.gram.data(), &n, ws.eigenvalues.data(), ws.work.data(),
                 &sizes[0], ws.rwork.data(), &sizes[1], ws.iwork.data(), &sizes[2], &info, 1, 1);
  return info == 0;
}

}  // namespace

Eigen::Index GramThinSvd(const MatrixXcd& m, MatrixXcd& u, std::vector<double>& s, MatrixXcd& vt,
                         double square_threshold) {
  const LapackRoutines& library = LapackLibrary();
  if (library.zheevd == nullptr || m.size() == 0 || !m.allFinite()) return 0;
  Workspace& ws = ThreadWorkspace();
  const ReleasedOnFailure<Workspace> release(ws);
  const bool wide = m.rows() <= m.cols();
  const Eigen::Index n = std::min(m.rows(), m.cols());
  const Eigen::Index depth = std::max(m.rows(), m.cols());
  ResizeMatrix(ws.gram, n, n);
  ws.eigenvalues.resize(static_cast<size_t>(n));
  {
    const LibraryCallGuard call;
    const lapack_int order = static_cast<lapack_int>(n);
    const lapack_int inner = static_cast<lapack_int>(depth);
    const lapack_int lda = static_cast<lapack_int>(m.rows());
    const double one = 1.0;
    const double zero = 0.0;
    const char lower = 'L';
    const char trans = wide ? 'N' : 'C';
    library.zherk(&lower, &trans, &order, &inner, &one, m.data(), &lda, &zero, ws.gram.data(),
                  &order, 1, 1);
    if (!Eigendecompose(library, ws)) return 0;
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
  for (Eigen::Index i = 0; i < k; ++i) short_side.col(i) = ws.gram.col(n - 1 - i);
  MatrixXcd& long_side = wide ? ws.images : u;
  ResizeMatrix(long_side, depth, k);
  LibraryProduct(m, wide ? Factor::kAdjoint : Factor::kAsIs, short_side, Factor::kAsIs, long_side);
  OrthonormaliseImages(long_side, s);
  // Either way ws.images holds V.
  AssignMatrix(vt, ws.images.adjoint());
  return k;
}

}  // namespace taviron
