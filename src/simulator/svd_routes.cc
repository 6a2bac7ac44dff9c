#include "simulator/svd_routes.h"

#include <algorithm>
#include <memory>

#include <Eigen/SVD>

#include "simulator/decomposition_workspace.h"
#include "simulator/gram_svd.h"
#include "simulator/lapack_svd.h"
#include "simulator/significant_square_threshold.h"
#include "simulator/small_svd.h"

namespace taviron {

namespace {

bool SmallJacobiRoute(const MatrixXcd& m, MatrixXcd& u, std::vector<double>& s, MatrixXcd& vt) {
  // Untrimmed: a caller that reuses u and vt does not reshape them whenever
  // the number of values kept changes.
  return SmallThinSvd(m, u, s, vt, false);
}

bool GramRoute(const MatrixXcd& m, MatrixXcd& u, std::vector<double>& s, MatrixXcd& vt) {
  return GramThinSvd(m, u, s, vt, kSignificantSquareThreshold) > 0;
}

// LAPACK refuses a matrix holding no numbers with a message on stdout;
// such a matrix is left to the last route.
bool DivideAndConquerRoute(const MatrixXcd& m, MatrixXcd& u, std::vector<double>& s, MatrixXcd& vt) {
  return m.allFinite() && DivideAndConquerSvd(m, u, s, vt);
}

bool QrIterationRoute(const MatrixXcd& m, MatrixXcd& u, std::vector<double>& s, MatrixXcd& vt) {
  return m.allFinite() && QrIterationSvd(m, u, s, vt);
}

// Eigen's Jacobi SVD, whose decomposition object is kept per thread so
// that its workspace is reused; it takes any matrix (one holding no
// numbers gives values that are none).
bool EigenJacobiRoute(const MatrixXcd& m, MatrixXcd& u, std::vector<double>& s, MatrixXcd& vt) {
  const DecompositionScope scope;
  // A decomposition made for this shape, so that compute() reshapes none
  // of its members (see matrix_storage.h); a new shape gets a new one.
  constexpr int kOptions = Eigen::ComputeThinU | Eigen::ComputeThinV;
  std::unique_ptr<Eigen::JacobiSVD<MatrixXcd>>& svd = scope->jacobi;
  if (!svd || svd->rows() != m.rows() || svd->cols() != m.cols()) {
    svd.reset();
    svd = std::make_unique<Eigen::JacobiSVD<MatrixXcd>>(m.rows(), m.cols(), kOptions);
  }
  svd->compute(m, kOptions);
  const auto& values = svd->singularValues();
  s.assign(values.data(), values.data() + values.size());
  AssignMatrix(u, svd->matrixU());
  AssignMatrix(vt, svd->matrixV().adjoint());
  return true;
}

constexpr SvdRouteTable kRoutes = {{
    {SvdRouteId::kSmallJacobi, "pivoted QR and one-sided Jacobi", SmallJacobiRoute, SvdRouteId::kEigenJacobi},
    {SvdRouteId::kGram, "Gram matrix eigendecomposition", GramRoute, SvdRouteId::kDivideAndConquer},
    {SvdRouteId::kDivideAndConquer, "LAPACK zgesdd", DivideAndConquerRoute, SvdRouteId::kQrIteration},
    {SvdRouteId::kQrIteration, "LAPACK zgesvd", QrIterationRoute, SvdRouteId::kEigenJacobi},
    {SvdRouteId::kEigenJacobi, "Eigen two-sided Jacobi", EigenJacobiRoute, kNoFallback},
}};

constexpr bool RowsInOrder() {
  for (size_t i = 0; i < kRoutes.size(); ++i) {
    if (static_cast<size_t>(kRoutes[i].id) != i) return false;
  }
  return true;
}
static_assert(RowsInOrder(), "one row per route, in the order of SvdRouteId");

}  // namespace

const SvdRouteTable& SvdRoutes() { return kRoutes; }

SvdRouteId FirstSvdRoute(Eigen::Index rows, Eigen::Index cols) {
  return std::min(rows, cols) <= kSmallSvdMaxSide && rows * cols <= kSmallSvdMaxElements ? SvdRouteId::kSmallJacobi
                                                                                         : SvdRouteId::kGram;
}

SvdRouteId DecomposeThroughRoutes(const SvdRouteTable& routes, const MatrixXcd& m, MatrixXcd& u,
                                  std::vector<double>& s, MatrixXcd& vt) {
  SvdRouteId route = FirstSvdRoute(m.rows(), m.cols());
  while (route != kNoFallback) {
    const SvdRoute& row = routes[static_cast<size_t>(route)];
    if (row.run(m, u, s, vt)) return route;
    route = row.fallback;
  }
  return kNoFallback;
}

}  // namespace taviron
