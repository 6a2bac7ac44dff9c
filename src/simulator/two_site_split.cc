#include "simulator/two_site_split.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "simulator/decomposition_workspace.h"
#include "simulator/matrix_storage.h"
#include "simulator/svd_routes.h"

namespace taviron {

namespace {

thread_local uint64_t decomposition_count = 0;

// Cuts s to the number of values to keep (the significant ones, at least
// one) and renormalises them; returns that number.
Eigen::Index TruncateValues(std::vector<double>& s) {
  // A normalised state always has a significant value. None is left only
  // when the amplitudes are no longer numbers (a gate angle of NaN or
  // infinity); the leading value is then kept so that the bond never drops
  // to dimension 0, which no later split or contraction could work on.
  const Eigen::Index significant =
      static_cast<Eigen::Index>(CountSignificantSingularValues(s, kSignificantSquareThreshold));
  const Eigen::Index k = s.empty() ? 0 : std::max<Eigen::Index>(significant, 1);
  s.resize(static_cast<size_t>(k));
  double sum = 0.0;
  for (double x : s) sum += x * x;
  if (std::abs(1.0 - sum) > kRenormaliseTolerance) {
    const double norm = std::sqrt(sum);
    for (double& x : s) x /= norm;
  }
  return k;
}

}  // namespace

uint64_t DecompositionCount() { return decomposition_count; }

Eigen::Index DecomposeAndTruncate(const MatrixXcd& m, MatrixXcd& u, std::vector<double>& s,
                                  MatrixXcd& vt) {
  ++decomposition_count;
  DecomposeThroughRoutes(SvdRoutes(), m, u, s, vt);
  return TruncateValues(s);
}

int64_t CountSignificantSingularValues(std::vector<double> values, double threshold) {
  int64_t count = 0;
  for (double x : values) {
    if (threshold < x * x) ++count;
  }
  return count;
}

void TruncateSingularValues(MatrixXcd& u, std::vector<double>& s, MatrixXcd& v) {
  const Eigen::Index k = TruncateValues(s);
  if (k < u.cols()) u.conservativeResize(Eigen::NoChange, k);
  if (k < v.cols()) v.conservativeResize(Eigen::NoChange, k);
}

void SplitTwoSiteMatrix(const MatrixXcd& m, Eigen::Index dl, Eigen::Index dr, QubitTensor& left,
                        std::vector<double>& lambda, QubitTensor& right) {
  // Per-thread factors: their storage is reused from one split to the next.
  const DecompositionScope scope;
  MatrixXcd& u = scope->split_u;
  MatrixXcd& vt = scope->split_vt;
  const Eigen::Index k = DecomposeAndTruncate(m, u, lambda, vt);
  left.blocks.resize(2);
  AssignMatrix(left.blocks[0], u.topLeftCorner(dl, k));
  AssignMatrix(left.blocks[1], u.block(dl, 0, dl, k));
  right.blocks.resize(2);
  AssignMatrix(right.blocks[0], vt.topLeftCorner(k, dr));
  AssignMatrix(right.blocks[1], vt.block(0, dr, k, dr));
}

}  // namespace taviron
