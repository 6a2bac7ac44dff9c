/*
 * Computes a thin singular value decomposition of a complex matrix through the library, trying
 * zgesdd first and zgesvd when that fails. Both paths share one route: they open the library, take
 * the thread's decomposition workspace, and size the outputs and copy the input with Prepare. They
 * then grow the real and integer scratch arrays and hand a call lambda to RunWithQuery, which
 * makes the size query and the decomposition under a single LibraryCallGuard. Work sizes are
 * cached per routine letter and shape in the workspace, with zero meaning not yet queried.
 */
#include "simulator/lapack_svd.h"

#include <algorithm>
#include <complex>
#include <cstddef>
#include <vector>

#include "simulator/decomposition_workspace.h"
#include "simulator/lapack_library.h"
#include "simulator/matrix_storage.h"

namespace taviron {

namespace {

using Complex = std::complex<double>;

// Runs a routine: a workspace query the first time this thread meets the
// routine and shape, then the decomposition; both hold one seat.
template <typename Call>
bool RunWithQuery(DecompositionWorkspace& ws, char routine, LapackInt rows, LapackInt cols, Call&& call) {
  const LibraryCallGuard seat;
  const LapackRoutines& library = seat.routines();
  LapackInt info = 0;
  LapackInt& lwork = ws.work_sizes.Of(routine, rows, cols)[0];
  if (lwork == 0) {
    Complex query = 0.0;
    // An lwork of -1 asks only for the optimal work size, which comes back in the real part of
    // query.
    call(library, &query, LapackInt{-1}, info);
    if (info != 0) return false;
    // Clamped to at least 1 so a zero answer is not taken as "not yet queried" and re-queried on
    // every call.
    lwork = std::max<LapackInt>(1, static_cast<LapackInt>(query.real()));
  }
  GrowToAtLeast(ws.library.work, lwork);
  // The buffer may be larger than lwork after bigger earlier calls, and its whole size is passed.
  call(library, ws.library.work.data(), static_cast<LapackInt>(ws.library.work.size()), info);
  return info == 0;
}

// The sizes the two routines are called with.
struct Shape {
  LapackInt rows, cols, ldu, ldvt;
  size_t mn, mx;
};

// Sizes the outputs, copies m into the workspace and gives the shape.
Shape Prepare(const MatrixXcd& m, LibrarySvdStorage& ws, MatrixXcd& u, std::vector<double>& s,
              MatrixXcd& vt) {
  // For a 12x8 matrix, k = 8: u is 12x8, s holds 8 values and vt is 8x8.
  const Eigen::Index k = std::min(m.rows(), m.cols());
  AssignMatrix(ws.a, m);
  ResizeMatrix(u, m.rows(), k);
  ResizeMatrix(vt, k, m.cols());
  s.resize(static_cast<size_t>(k));
  Shape shape;
  shape.rows = static_cast<LapackInt>(m.rows());
  shape.cols = static_cast<LapackInt>(m.cols());
  // LAPACK requires leading dimensions of at least 1, even for an empty matrix.
  shape.ldu = std::max<LapackInt>(1, shape.rows);
  shape.ldvt = std::max<LapackInt>(1, static_cast<LapackInt>(k));
  shape.mn = static_cast<size_t>(k);
  shape.mx = static_cast<size_t>(std::max(m.rows(), m.cols()));
  return shape;
}

}  // namespace

bool DivideAndConquerSvd(const MatrixXcd& m, MatrixXcd& u, std::vector<double>& s, MatrixXcd& vt) {
  if (!OpenLapackLibrary()) return false;
  const DecompositionScope scope;
  LibrarySvdStorage& ws = scope->library;
  const Shape d = Prepare(m, ws, u, s, vt);
  // For mn = 8 and mx = 12, this takes max(360, 328) = 360 doubles.
  GrowToAtLeast(ws.rwork, std::max(5 * d.mn * d.mn + 5 * d.mn, 2 * d.mx * d.mn + 2 * d.mn * d.mn + d.mn));
  GrowToAtLeast(ws.iwork, 8 * d.mn);
  // 'S' returns only the first min(m,n) columns of U and rows of V^H, matching Prepare's sizes.
  const char jobz = 'S';
  const auto call = [&](const LapackRoutines& library, Complex* work, LapackInt lwork, LapackInt& info) {
    library.zgesdd(&jobz, &d.rows, &d.cols, ws.a.data(), &d.ldu, s.data(), u.data(), &d.ldu,
                   vt.data(), &d.ldvt, work, &lwork, ws.rwork.data(), ws.iwork.data(), &info, 1);
  };
  return RunWithQuery(*scope, 'd', d.rows, d.cols, call);
}

bool QrIterationSvd(const MatrixXcd& m, MatrixXcd& u, std::vector<double>& s, MatrixXcd& vt) {
  if (!OpenLapackLibrary()) return false;
  const DecompositionScope scope;
  LibrarySvdStorage& ws = scope->library;
  const Shape d = Prepare(m, ws, u, s, vt);
  GrowToAtLeast(ws.rwork, 5 * d.mn);
  const char job = 'S';
  const auto call = [&](const LapackRoutines& library, Complex* work, LapackInt lwork, LapackInt& info) {
    library.zgesvd(&job, &job, &d.rows, &d.cols, ws.a.data(), &d.ldu, s.data(), u.data(), &d.ldu,
                   vt.data(), &d.ldvt, work, &lwork, ws.rwork.data(), &info, 1, 1);
  };
  return RunWithQuery(*scope, 'v', d.rows, d.cols, call);
}

bool LapackThinSvd(const MatrixXcd& m, MatrixXcd& u, std::vector<double>& s, MatrixXcd& vt) {
  // LAPACK refuses a matrix holding no numbers with a message on stdout;
  // such a matrix is left to the caller.
  if (!m.allFinite()) return false;
  // If the library cannot be opened, both calls return false without touching it.
  return DivideAndConquerSvd(m, u, s, vt) || QrIterationSvd(m, u, s, vt);
}

}  // namespace taviron
