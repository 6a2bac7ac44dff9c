#include "simulator/core_split.h"

#include <algorithm>
#include <complex>

#include <Eigen/SVD>

#include "simulator/matrix_product.h"
#include "simulator/matrix_storage.h"
#include "simulator/small_svd.h"
#include "simulator/thread_scratch.h"
#include "simulator/two_site_split.h"

namespace taviron {

namespace {

using Complex = std::complex<double>;

// Operator Schmidt weights below this fraction of the largest are rounding.
constexpr double kTermTolerance = 1e-12;

thread_local uint64_t core_split_count = 0;

// Per-thread storage, reused from one split to the next.
struct CoreScratch {
  static constexpr ScratchKind kKind = ScratchKind::kCoreSplit;
  MatrixXcd left_factor;   // L' (2 Dl x q)
  MatrixXcd right_factor;  // R' (q x 2 Dr)
  MatrixXcd triangle;      // T P^T, rank x q (of the first block, when L' is block diagonal)
  MatrixXcd triangle_1;    // of L''s second diagonal block
  MatrixXcd core;          // T P^T R'
  MatrixXcd u, vt;         // the core's factors
  MatrixXcd v;             // the kept rows of vt, as columns
  MatrixXcd projected;     // R' v
  MatrixXcd carried;       // L' R' v, then its columns orthonormal
};

// Whether op leaves the left site's basis states alone, as a gate
// controlled by the left qubit does: op = P0 (x) U0 + P1 (x) U1, the
// projectors onto |0> and |1> of the left site.
bool ControlledByLeft(const PairOperator& op) {
  for (int out = 0; out < 4; ++out) {
    for (int in = 0; in < 4; ++in) {
      if ((out >> 1) != (in >> 1) && op(out, in) != 0.0) return false;
    }
  }
  return true;
}

// The operator on the pair seen from its other end, the two sites' places
// swapped: block index 2 s_right + s_left.
PairOperator Mirrored(const PairOperator& op) {
  const auto swapped = [](int index) { return 2 * (index & 1) + (index >> 1); };
  PairOperator mirrored;
  for (int out = 0; out < 4; ++out) {
    for (int in = 0; in < 4; ++in) mirrored(swapped(out), swapped(in)) = op(out, in);
  }
  return mirrored;
}

// to := from with each block transposed: a site of the pair seen from its
// other end.
void TransposeBlocks(const QubitTensor& from, QubitTensor& to) {
  to.blocks.resize(2);
  for (size_t s = 0; s < 2; ++s) AssignMatrix(to.blocks[s], from.blocks[s].transpose());
}

// The sites of a mirrored pair, reused from one split to the next.
struct MirroredPair {
  static constexpr ScratchKind kKind = ScratchKind::kMirroredPair;
  QubitTensor left, right;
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
  // A gate controlled by the left qubit, of two terms, is split with the
  // projectors as its terms: L' is then block diagonal, [A_0 0; 0 A_1]
  // (A_s the left site's blocks), and its factorisation that of the two
  // blocks, a quarter of the work, as are its products half.
  const bool controlled = terms == 2 && ControlledByLeft(op);
  const PairOperator mirrored_op = terms == 2 && !controlled ? Mirrored(op) : op;
  if (terms == 2 && !controlled && ControlledByLeft(mirrored_op)) {
    // Controlled by the right qubit: the pair seen from its other end (each
    // block transposed, the sites swapped) is controlled by its left one,
    // and its split, seen back, is this pair's.
    MirroredPair& mirrored = ThreadScratch<MirroredPair>();
    const ReleasedOnFailure<MirroredPair> release(mirrored);
    TransposeBlocks(right, mirrored.left);
    TransposeBlocks(left, mirrored.right);
    // Refused, it has changed nothing, and neither has this call.
    if (!SplitThroughCore(mirrored_op, mirrored.left, lambda, mirrored.right)) return false;
    TransposeBlocks(mirrored.right, left);
    TransposeBlocks(mirrored.left, right);
    return true;
  }
  if (controlled) {
    a[0] << 1.0, 0.0, 0.0, 0.0;
    a[1] << 0.0, 0.0, 0.0, 1.0;
    b[0] = op.topLeftCorner<2, 2>();
    b[1] = op.bottomRightCorner<2, 2>();
  }

  CoreScratch& w = ThreadScratch<CoreScratch>();
  const ReleasedOnFailure<CoreScratch> release(w);
  // L' = [A_t L] by term t (rows by s_left); R' = [B_t R] by term t
  // (columns by s_right).
  ResizeMatrix(w.right_factor, q, 2 * dr);
  for (int t = 0; t < terms; ++t) {
    for (int s = 0; s < 2; ++s) {
      w.right_factor.block(t * dm, s * dr, dm, dr) =
          b[t](s, 0) * right.blocks[0] + b[t](s, 1) * right.blocks[1];
    }
  }
  if (controlled) {
    // T P^T = diag(T_0 P_0^T, T_1 P_1^T), so the core is [T_0 P_0^T R'_0;
    // T_1 P_1^T R'_1], R'_t the rows of term t.
    const Eigen::Index rank_0 = PivotedTriangularFactor(left.blocks[0], w.triangle);
    const Eigen::Index rank_1 = PivotedTriangularFactor(left.blocks[1], w.triangle_1);
    ResizeMatrix(w.core, rank_0 + rank_1, 2 * dr);
    MultiplyInto(w.triangle, w.right_factor.topRows(dm), w.core.topRows(rank_0));
    MultiplyInto(w.triangle_1, w.right_factor.bottomRows(dm), w.core.bottomRows(rank_1));
  } else {
    ResizeMatrix(w.left_factor, 2 * dl, q);
    for (int t = 0; t < terms; ++t) {
      for (int s = 0; s < 2; ++s) {
        w.left_factor.block(s * dl, t * dm, dl, dm) =
            a[t](s, 0) * left.blocks[0] + a[t](s, 1) * left.blocks[1];
      }
    }
    // L' P = Q T with T upper trapezoidal, its rows as many as L' has rank.
    const Eigen::Index rank = PivotedTriangularFactor(w.left_factor, w.triangle);
    ResizeMatrix(w.core, rank, 2 * dr);
    MultiplyInto(w.triangle, w.right_factor, w.core);
  }

  // The core's right vectors are the pair's: with L' = Q T P^T, the pair's
  // left ones are Q u = L' R' v / s, which two products give, with no need
  // of Q.
  const Eigen::Index k = DecomposeAndTruncate(w.core, w.u, lambda, w.vt);
  AssignMatrix(w.v, w.vt.topRows(k).adjoint());
  ResizeMatrix(w.projected, q, k);
  MultiplyInto(w.right_factor, w.v, w.projected);
  ResizeMatrix(w.carried, 2 * dl, k);
  if (controlled) {
    MultiplyInto(left.blocks[0], w.projected.topRows(dm), w.carried.topRows(dl));
    MultiplyInto(left.blocks[1], w.projected.bottomRows(dm), w.carried.bottomRows(dl));
  } else {
    MultiplyInto(w.left_factor, w.projected, w.carried);
  }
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
