#include "simulator/core_split.h"

#include <algorithm>
#include <complex>

#include <Eigen/SVD>

#include "simulator/matrix_product.h"
#include "simulator/matrix_storage.h"
#include "simulator/small_svd.h"
#include "simulator/two_site_split.h"

namespace taviron {

namespace {

using Complex = std::complex<double>;

// Operator Schmidt weights below this fraction of the largest are rounding.
constexpr double kTermTolerance = 1e-12;

thread_local uint64_t core_split_count = 0;

// Per-thread storage, reused from one split to the next.
struct CoreScratch {
  MatrixXcd left_factor;   // L' (2 Dl x q)
  MatrixXcd right_factor;  // R' (q x 2 Dr)
  MatrixXcd triangle;      // T P^T, rank x q
  MatrixXcd core;          // T P^T R'
  MatrixXcd u, vt;         // the core's factors
  MatrixXcd v;             // the kept rows of vt, as columns
  MatrixXcd projected;     // R' v
  MatrixXcd carried;       // L' R' v, then its columns orthonormal
};

}  // namespace

int OperatorSchmidtTerms(const PairOperator& op, Eigen::Matrix2cd a[4], Eigen::Matrix2cd b[4]) {
  // op rearranged as M((s_left, t_left), (s_right, t_right)) = op(2 s_left +
  // s_right, 2 t_left + t_right), whose SVD M = X S Y^H gives the terms.
  Eigen::Matrix4cd m;
  for (int sl = 0; sl < 2; ++sl) {
    for (int tl = 0; tl < 2; ++tl) {
      for (int sr = 0; sr < 2; ++sr) {
        for (int tr = 0; tr < 2; ++tr) m(2 * sl + tl, 2 * sr + tr) = op(2 * sl + sr, 2 * tl + tr);
      }
    }
  }
  const Eigen::JacobiSVD<Eigen::Matrix4cd> svd(m, Eigen::ComputeFullU | Eigen::ComputeFullV);
  const Eigen::Vector4d& weights = svd.singularValues();
  int terms = 0;
  for (; terms < 4 && weights[terms] > kTermTolerance * weights[0]; ++terms) {
    for (int s = 0; s < 2; ++s) {
      for (int u = 0; u < 2; ++u) {
        a[terms](s, u) = weights[terms] * svd.matrixU()(2 * s + u, terms);
        b[terms](s, u) = std::conj(svd.matrixV()(2 * s + u, terms));
      }
    }
  }
  return terms;
}

bool SplitThroughCore(const PairOperator& op, QubitTensor& left, std::vector<double>& lambda,
                      QubitTensor& right) {
  const Eigen::Index dl = left.blocks[0].rows();
  const Eigen::Index dm = left.blocks[0].cols();
  const Eigen::Index dr = right.blocks[0].cols();
  Eigen::Matrix2cd a[4], b[4];
  const int terms = OperatorSchmidtTerms(op, a, b);
  const Eigen::Index q = terms * dm;
  if (terms == 0 || q >= std::min(2 * dl, 2 * dr)) return false;

  thread_local CoreScratch w;
  const ReleasedOnFailure<CoreScratch> release(w);
  // L' = [A_t L] by term t (rows by s_left); R' = [B_t R] by term t
  // (columns by s_right).
  ResizeMatrix(w.left_factor, 2 * dl, q);
  ResizeMatrix(w.right_factor, q, 2 * dr);
  for (int t = 0; t < terms; ++t) {
    for (int s = 0; s < 2; ++s) {
      w.left_factor.block(s * dl, t * dm, dl, dm) =
          a[t](s, 0) * left.blocks[0] + a[t](s, 1) * left.blocks[1];
      w.right_factor.block(t * dm, s * dr, dm, dr) =
          b[t](s, 0) * right.blocks[0] + b[t](s, 1) * right.blocks[1];
    }
  }
  // L' P = Q T with T upper trapezoidal, its rows as many as L' has rank.
  const Eigen::Index rank = PivotedTriangularFactor(w.left_factor, w.triangle);
  ResizeMatrix(w.core, rank, 2 * dr);
  MultiplyInto(w.triangle, w.right_factor, w.core);

  // The core's right vectors are the pair's: with L' = Q T P^T, the pair's
  // left ones are Q u = L' R' v / s, which two products give, with no need
  // of Q.
  const Eigen::Index k = DecomposeAndTruncate(w.core, w.u, lambda, w.vt);
  AssignMatrix(w.v, w.vt.topRows(k).adjoint());
  ResizeMatrix(w.projected, q, k);
  MultiplyInto(w.right_factor, w.v, w.projected);
  ResizeMatrix(w.carried, 2 * dl, k);
  MultiplyInto(w.left_factor, w.projected, w.carried);
  OrthonormaliseImages(w.carried, lambda);
  AssignMatrix(left.blocks[0], w.carried.topRows(dl));
  AssignMatrix(left.blocks[1], w.carried.bottomRows(dl));
  AssignMatrix(right.blocks[0], w.vt.topLeftCorner(k, dr));
  AssignMatrix(right.blocks[1], w.vt.block(0, dr, k, dr));
  ++core_split_count;
  return true;
}

uint64_t CoreSplitCount() { return core_split_count; }

}  // namespace taviron
