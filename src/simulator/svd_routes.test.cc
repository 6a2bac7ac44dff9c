#include "simulator/svd_routes.h"

#include <gtest/gtest.h>

#include <Eigen/SVD>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "simulator/testing/ill_conditioned_matrices.h"
#include "simulator/two_site_split.h"

namespace taviron {

namespace {

using Complex = std::complex<double>;

// The routes a test has seen run, in order.
std::vector<SvdRouteId> routes_run;

// The routes that refuse every matrix.
std::vector<SvdRouteId>& Refused() {
  static std::vector<SvdRouteId> refused;
  return refused;
}

// The production route `id`, noted as run, unless it is refused.
bool Watch(SvdRouteId id, const MatrixXcd& m, MatrixXcd& u, std::vector<double>& s, MatrixXcd& vt) {
  routes_run.push_back(id);
  const std::vector<SvdRouteId>& refused = Refused();
  if (std::find(refused.begin(), refused.end(), id) != refused.end()) return false;
  return SvdRoutes()[static_cast<size_t>(id)].run(m, u, s, vt);
}

template <SvdRouteId kId>
bool Watched(const MatrixXcd& m, MatrixXcd& u, std::vector<double>& s, MatrixXcd& vt) {
  return Watch(kId, m, u, s, vt);
}

// The production table with every route noting that it ran, and those of
// `failing` refusing every matrix, as a route that does not converge does.
SvdRouteTable WatchedRoutes(std::vector<SvdRouteId> failing) {
  Refused() = std::move(failing);
  SvdRouteTable routes = SvdRoutes();
  // One watcher per route: a routine is a plain function, which carries
  // no state of its own, so the route is a template argument.
  static const SvdRoutine kWatchers[] = {Watched<SvdRouteId::kSmallJacobi>, Watched<SvdRouteId::kGram>,
                                          Watched<SvdRouteId::kDivideAndConquer>, Watched<SvdRouteId::kQrIteration>,
                                          Watched<SvdRouteId::kEigenJacobi>};
  static_assert(sizeof kWatchers / sizeof kWatchers[0] == std::tuple_size<SvdRouteTable>::value);
  for (SvdRoute& route : routes) route.run = kWatchers[static_cast<size_t>(route.id)];
  routes_run.clear();
  return routes;
}

// What the routes gave rebuilds m up to the values a split leaves out, and
// the kept values are the exact ones.
void ExpectDecomposed(const MatrixXcd& m, MatrixXcd u, std::vector<double> s, MatrixXcd vt,
                      const std::string& what) {
  const Eigen::JacobiSVD<MatrixXcd> exact(m);
  MatrixXcd v = vt.adjoint();
  TruncateSingularValues(u, s, v);
  ASSERT_GE(s.size(), 1u) << what;
  const Eigen::VectorXd& exact_values = exact.singularValues();
  const Eigen::Index k = static_cast<Eigen::Index>(s.size());
  const double kept = exact_values.head(k).squaredNorm();
  const double cut = exact_values.tail(exact_values.size() - k).squaredNorm();
  const double scale = std::sqrt(kept);
  for (Eigen::Index i = 0; i < k; ++i) {
    EXPECT_NEAR(s[static_cast<size_t>(i)] * scale, exact_values[i], 1e-12) << what << " " << i;
  }
  const Eigen::Map<const Eigen::VectorXd> values(s.data(), k);
  const MatrixXcd rebuilt = u * (scale * values).cast<Complex>().asDiagonal() * v.adjoint();
  EXPECT_LT((rebuilt - m).norm(), std::sqrt(cut) + 1e-10) << what;
}

TEST(SvdRoutesTest, RowsNameTheirRouteAndEndInARouteThatNeverRefuses) {
  const SvdRouteTable& routes = SvdRoutes();
  for (const SvdRoute& route : routes) {
    EXPECT_EQ(&routes[static_cast<size_t>(route.id)], &route);
    // Every chain of fallbacks ends, in the Eigen Jacobi SVD.
    SvdRouteId last = route.id;
    for (size_t steps = 0; routes[static_cast<size_t>(last)].fallback != kNoFallback; ++steps) {
      ASSERT_LT(steps, routes.size()) << route.method;
      last = routes[static_cast<size_t>(last)].fallback;
    }
    EXPECT_EQ(last, SvdRouteId::kEigenJacobi) << route.method;
  }
}

// On both sides of each bound of the small route, a matrix takes the route
// its shape names, and is decomposed by it.
TEST(SvdRoutesTest, ShapesEitherSideOfTheSmallRoutesBoundsTakeTheirRoutes) {
  const Eigen::Index side = kSmallSvdMaxSide;
  const Eigen::Index long_side = kSmallSvdMaxElements / kSmallSvdMaxSide;
  const struct {
    Eigen::Index rows, cols;
    SvdRouteId route;
  } cases[] = {
      {side, side, SvdRouteId::kSmallJacobi},
      {side + 1, side + 1, SvdRouteId::kGram},
      {side, long_side, SvdRouteId::kSmallJacobi},
      {long_side, side, SvdRouteId::kSmallJacobi},
      {side, long_side + 1, SvdRouteId::kGram},
      {side + 1, long_side, SvdRouteId::kGram},
      {2, kSmallSvdMaxElements / 2, SvdRouteId::kSmallJacobi},
      {2, kSmallSvdMaxElements / 2 + 1, SvdRouteId::kGram},
      {1, 1, SvdRouteId::kSmallJacobi},
  };
  std::mt19937 rng(38);
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.rows) + " x " + std::to_string(c.cols);
    EXPECT_EQ(FirstSvdRoute(c.rows, c.cols), c.route) << what;
    const MatrixXcd m = WithSingularValues(c.rows, c.cols, IllConditionedSpectra()[0], rng);
    MatrixXcd u, vt;
    std::vector<double> s;
    const SvdRouteTable routes = WatchedRoutes({});
    EXPECT_EQ(DecomposeThroughRoutes(routes, m, u, s, vt), c.route) << what;
    EXPECT_EQ(routes_run, std::vector<SvdRouteId>{c.route}) << what;
    ExpectDecomposed(m, u, s, vt, what);
  }
}

// A route that fails hands the matrix to its fallback, whose result is a
// split's as well: every chain, for a small and a large matrix.
TEST(SvdRoutesTest, AFailedRouteHandsTheMatrixToItsFallback) {
  using R = SvdRouteId;
  const Eigen::Index small = kSmallSvdMaxSide / 2;
  const Eigen::Index large = kSmallSvdMaxSide + 8;
  const struct {
    Eigen::Index rows, cols;
    std::vector<SvdRouteId> failing, expected_run;
  } cases[] = {
      {2 * small, small, {R::kSmallJacobi}, {R::kSmallJacobi, R::kEigenJacobi}},
      {2 * large, large, {R::kGram}, {R::kGram, R::kDivideAndConquer}},
      {large, 2 * large, {R::kGram, R::kDivideAndConquer}, {R::kGram, R::kDivideAndConquer, R::kQrIteration}},
      {large, large,
       {R::kGram, R::kDivideAndConquer, R::kQrIteration},
       {R::kGram, R::kDivideAndConquer, R::kQrIteration, R::kEigenJacobi}},
  };
  std::mt19937 rng(83);
  for (const auto& c : cases) {
    for (const std::vector<double>& spectrum : IllConditionedSpectra()) {
      const std::string what = std::to_string(c.rows) + " x " + std::to_string(c.cols) + ", " +
                               std::to_string(c.failing.size()) + " failing, spectrum of " +
                               std::to_string(spectrum.size());
      const MatrixXcd m = WithSingularValues(c.rows, c.cols, spectrum, rng);
      MatrixXcd u, vt;
      std::vector<double> s;
      const SvdRouteTable routes = WatchedRoutes(c.failing);
      EXPECT_EQ(DecomposeThroughRoutes(routes, m, u, s, vt), c.expected_run.back()) << what;
      EXPECT_EQ(routes_run, c.expected_run) << what;
      ExpectDecomposed(m, u, s, vt, what);
    }
  }
}

// A matrix holding no numbers (a gate angle of NaN) is refused by every
// route but the last, which gives values that are no numbers, as the
// truncation expects (two_site_split.h).
TEST(SvdRoutesTest, AMatrixWithoutNumbersEndsInTheLastRoute) {
  for (const Eigen::Index side : {Eigen::Index{4}, kSmallSvdMaxSide + 2}) {
    MatrixXcd m = MatrixXcd::Identity(side, side);
    m(1, 2) = Complex(std::numeric_limits<double>::quiet_NaN(), 0.0);
    MatrixXcd u, vt;
    std::vector<double> s;
    const SvdRouteTable routes = WatchedRoutes({});
    EXPECT_EQ(DecomposeThroughRoutes(routes, m, u, s, vt), SvdRouteId::kEigenJacobi) << side;
    EXPECT_EQ(routes_run.back(), SvdRouteId::kEigenJacobi) << side;
    EXPECT_EQ(routes_run.front(), FirstSvdRoute(side, side)) << side;
  }
}

}  // namespace

}  // namespace taviron
