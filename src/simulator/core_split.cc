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


// The operator's Schmidt terms, A_t on the left site and B_t on the right.
struct Terms {
  Eigen::Matrix2cd a[4], b[4];
  int count = 0;
};

// R' = [B_t R] by term t (rows by term, columns by s_right).
void BuildRightFactor(const Terms& terms, const QubitTensor& right, MatrixXcd& factor) {
  const Eigen::Index dm = right.blocks[0].rows();
  const Eigen::Index dr = right.blocks[0].cols();
  ResizeMatrix(factor, terms.count * dm, 2 * dr);
  for (int t = 0; t < terms.count; ++t) {
    for (int s = 0; s < 2; ++s) {
      factor.block(t * dm, s * dr, dm, dr) = terms.b[t](s, 0) * right.blocks[0] + terms.b[t](s, 1) * right.blocks[1];
    }
  }
}

// The end of every case, once w.core holds T P^T R': the core's right
// vectors are the pair's, and with L' = Q T P^T the pair's left ones are
// Q u = L' R' v / s, which two products give, with no need of Q. `carry`
// forms L' times R' v (w.projected) into w.carried.
template <typename Carry>
void SplitCore(CoreScratch& w, Carry&& carry, QubitTensor& left, std::vector<double>& lambda, QubitTensor& right) {
  const Eigen::Index dl = left.blocks[0].rows();
  const Eigen::Index dr = right.blocks[0].cols();
  const Eigen::Index k = DecomposeAndTruncate(w.core, w.u, lambda, w.vt);
  AssignMatrix(w.v, w.vt.topRows(k).adjoint());
  ResizeMatrix(w.projected, w.right_factor.rows(), k);
  MultiplyInto(w.right_factor, w.v, w.projected);
  ResizeMatrix(w.carried, 2 * dl, k);
  carry();
  OrthonormaliseImages(w.carried, lambda);
  AssignMatrix(left.blocks[0], w.carried.topRows(dl));
  AssignMatrix(left.blocks[1], w.carried.bottomRows(dl));
  AssignMatrix(right.blocks[0], w.vt.topLeftCorner(k, dr));
  AssignMatrix(right.blocks[1], w.vt.block(0, dr, k, dr));
  ++core_split_count;
}

// A gate controlled by the left qubit, op = P0 (x) U0 + P1 (x) U1, split
// with the projectors as its terms: L' is then block diagonal, [A_0 0; 0
// A_1] (A_s the left site's blocks), and its factorisation that of the two
// blocks, a quarter of the work, as are its products half. T P^T =
// diag(T_0 P_0^T, T_1 P_1^T), so the core is [T_0 P_0^T R'_0; T_1 P_1^T
// R'_1], R'_t the rows of term t.
void SplitControlledByLeft(const PairOperator& op, QubitTensor& left, std::vector<double>& lambda,
                           QubitTensor& right) {
  const Eigen::Index dl = left.blocks[0].rows();
  const Eigen::Index dm = left.blocks[0].cols();
  Terms projectors;
  projectors.count = 2;
  projectors.b[0] = op.topLeftCorner<2, 2>();
  projectors.b[1] = op.bottomRightCorner<2, 2>();
  CoreScratch& w = ThreadScratch<CoreScratch>();
  const ReleasedOnFailure<CoreScratch> release(w);
  BuildRightFactor(projectors, right, w.right_factor);
  const Eigen::Index rank_0 = PivotedTriangularFactor(left.blocks[0], w.triangle);
  const Eigen::Index rank_1 = PivotedTriangularFactor(left.blocks[1], w.triangle_1);
  ResizeMatrix(w.core, rank_0 + rank_1, w.right_factor.cols());
  MultiplyInto(w.triangle, w.right_factor.topRows(dm), w.core.topRows(rank_0));
  MultiplyInto(w.triangle_1, w.right_factor.bottomRows(dm), w.core.bottomRows(rank_1));
  const auto carry = [&] {
    MultiplyInto(left.blocks[0], w.projected.topRows(dm), w.carried.topRows(dl));
    MultiplyInto(left.blocks[1], w.projected.bottomRows(dm), w.carried.bottomRows(dl));
  };
  SplitCore(w, carry, left, lambda, right);
}

// A gate controlled by the right qubit, given as `mirrored`, the operator
// seen from the pair's other end: the pair seen so (each block transposed,
// the sites swapped) is controlled by its left one, and its split, seen
// back, is this pair's. Refused, it has changed nothing, and neither has
// this call.
bool SplitControlledByRight(const PairOperator& mirrored, QubitTensor& left, std::vector<double>& lambda,
                            QubitTensor& right) {
  MirroredPair& pair = ThreadScratch<MirroredPair>();
  const ReleasedOnFailure<MirroredPair> release(pair);
  TransposeBlocks(right, pair.left);
  TransposeBlocks(left, pair.right);
  if (!SplitThroughCore(mirrored, pair.left, lambda, pair.right)) return false;
  TransposeBlocks(pair.right, left);
  TransposeBlocks(pair.left, right);
  return true;
}

// Any other operator: L' = [A_t L] by term t (rows by s_left), and its QR
// factorisation with column pivoting L' P = Q T, T upper trapezoidal with
// as many rows as L' has rank.
void SplitThroughLeftFactor(const Terms& terms, QubitTensor& left, std::vector<double>& lambda, QubitTensor& right) {
  const Eigen::Index dl = left.blocks[0].rows();
  const Eigen::Index dm = left.blocks[0].cols();
  CoreScratch& w = ThreadScratch<CoreScratch>();
  const ReleasedOnFailure<CoreScratch> release(w);
  BuildRightFactor(terms, right, w.right_factor);
  ResizeMatrix(w.left_factor, 2 * dl, terms.count * dm);
  for (int t = 0; t < terms.count; ++t) {
    for (int s = 0; s < 2; ++s) {
      w.left_factor.block(s * dl, t * dm, dl, dm) = terms.a[t](s, 0) * left.blocks[0] + terms.a[t](s, 1) * left.blocks[1];
    }
  }
  const Eigen::Index rank = PivotedTriangularFactor(w.left_factor, w.triangle);
  ResizeMatrix(w.core, rank, w.right_factor.cols());
  MultiplyInto(w.triangle, w.right_factor, w.core);
  SplitCore(w, [&] { MultiplyInto(w.left_factor, w.projected, w.carried); }, left, lambda, right);
}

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
  Terms terms;
  terms.count = OperatorSchmidtTerms(op, terms.a, terms.b);
  if (terms.count == 0 || terms.count * dm >= std::min(2 * dl, 2 * dr)) return false;
  if (terms.count == 2) {
    if (ControlledByLeft(op)) {
      SplitControlledByLeft(op, left, lambda, right);
      return true;
    }
    const PairOperator mirrored = Mirrored(op);
    if (ControlledByLeft(mirrored)) return SplitControlledByRight(mirrored, left, lambda, right);
  }
  SplitThroughLeftFactor(terms, left, lambda, right);
  return true;
}

uint64_t CoreSplitCount() { return core_split_count; }

}  // namespace taviron
