/*
 * Checks the three LAPACK SVD entry points against Eigen's Jacobi SVD on matrices with
 * ill-conditioned spectra, and checks that the two-site split keeps the Jacobi split's values and
 * state. The split is checked both where it takes the Gram route and where it takes the small
 * Jacobi route. ExpectDecomposes is the shared check, run for every routine, shape and spectrum:
 * it covers output shapes, singular values against Jacobi's to 1e-12, rebuilding of the matrix,
 * and orthonormality of u and vt. A matrix holding a NaN must make the combined routine return
 * false.
 */
#include "simulator/lapack_svd.h"

#include <gtest/gtest.h>

#include <Eigen/QR>
#include <Eigen/SVD>

#include <cmath>
#include <limits>
#include <random>

#include "simulator/testing/ill_conditioned_matrices.h"
#include "simulator/svd_routes.h"
#include "simulator/two_site_split.h"

namespace taviron {

namespace {

using Complex = std::complex<double>;
using Routine = bool (*)(const MatrixXcd&, MatrixXcd&, std::vector<double>&, MatrixXcd&);

struct NamedRoutine {
  const char* name;
  Routine run;
};
// Each routine alone is run as well as the combined one, so zgesvd is checked even though the
// combined path reaches it only when zgesdd does not converge.
const NamedRoutine kRoutines[] = {{"zgesdd then zgesvd", LapackThinSvd},
                                  {"zgesdd", DivideAndConquerSvd},
                                  {"zgesvd", QrIterationSvd}};

// `what` labels every failure. An ASSERT here returns only from this helper, so the remaining
// checks for that routine are skipped while the caller's loops go on.
void ExpectDecomposes(const MatrixXcd& m, Routine run, const std::string& what) {
  MatrixXcd u, vt;
  std::vector<double> s;
  ASSERT_TRUE(run(m, u, s, vt)) << what;
  // For the 12x40 shape, k is 12: u must be 12x12, vt 12x40 and s of length 12.
  const Eigen::Index k = std::min(m.rows(), m.cols());
  ASSERT_EQ(u.rows(), m.rows()) << what;
  ASSERT_EQ(u.cols(), k) << what;
  ASSERT_EQ(vt.rows(), k) << what;
  ASSERT_EQ(vt.cols(), m.cols()) << what;
  ASSERT_EQ(s.size(), static_cast<size_t>(k)) << what;
  const Eigen::JacobiSVD<MatrixXcd> reference(m);
  for (Eigen::Index i = 0; i < k; ++i) {
    EXPECT_NEAR(s[static_cast<size_t>(i)], reference.singularValues()[i], 1e-12) << what << " " << i;
  }
  const Eigen::Map<const Eigen::VectorXd> values(s.data(), k);
  const MatrixXcd rebuilt = u * values.cast<Complex>().asDiagonal() * vt;
  // The bound scales with the norm of m once that passes 1, so a matrix of large entries is not
  // held to an absolute 1e-12.
  EXPECT_LT((rebuilt - m).norm(), 1e-12 * std::max(1.0, m.norm())) << what;
  // Only u^H u is the identity: for a 32x16 matrix u is 32x16, so u u^H has rank 16 and is no
  // identity; likewise vt vt^H for the wide shape.
  EXPECT_LT((u.adjoint() * u - MatrixXcd::Identity(k, k)).norm(), 1e-12) << what;
  EXPECT_LT((vt * vt.adjoint() - MatrixXcd::Identity(k, k)).norm(), 1e-12) << what;
}

TEST(LapackSvdTest, DecomposesIllConditionedMatrices) {
  std::mt19937 rng(2024);
  // Square, tall, wide and a larger square shape, so both the rows-above and columns-above cases
  // of the thin factors are covered.
  const std::pair<Eigen::Index, Eigen::Index> shapes[] = {{16, 16}, {32, 16}, {12, 40}, {64, 64}};
  for (const auto& shape : shapes) {
    for (const std::vector<double>& spectrum : IllConditionedSpectra()) {
      const MatrixXcd m = WithSingularValues(shape.first, shape.second, spectrum, rng);
      for (const NamedRoutine& routine : kRoutines) {
        ExpectDecomposes(m, routine.run,
                         std::string(routine.name) + " " + std::to_string(shape.first) + "x" +
                             std::to_string(shape.second) + " spectrum of " +
                             std::to_string(spectrum.size()));
      }
    }
  }
}

// The split, of a matrix as large as the library's routines take (through
// its Gram matrix, gram_svd.h) and of a smaller one, keeps the same values
// as one through Eigen's Jacobi SVD, to 1e-12, and leaves the same two-site
// state: to 1e-11, since the Gram route leaves an error of about
// epsilon / s for each small value s.
TEST(LapackSvdTest, SplitKeepsTheValuesAndStateOfTheJacobiSplit) {
  std::mt19937 rng(99);
  const Eigen::Index large = kSmallSvdMaxSide / 2 + 4;
  const Eigen::Index small = kSmallSvdMaxSide / 2 - 4;
  const std::pair<Eigen::Index, Eigen::Index> bonds[] = {{large + 3, large}, {small + 2, small}};
  // These two assertions pin which route each bond takes. If kSmallSvdMaxSide or the route choice
  // changes, the test stops here instead of quietly covering one route only.
  ASSERT_EQ(FirstSvdRoute(2 * bonds[0].first, 2 * bonds[0].second), SvdRouteId::kGram);
  ASSERT_EQ(FirstSvdRoute(2 * bonds[1].first, 2 * bonds[1].second), SvdRouteId::kSmallJacobi);
  for (const auto& [dl, dr] : bonds) {
    for (const std::vector<double>& spectrum : IllConditionedSpectra()) {
      const MatrixXcd m = WithSingularValues(2 * dl, 2 * dr, spectrum, rng);
      QubitTensor left, right;
      std::vector<double> lambda;
      SplitTwoSiteMatrix(m, dl, dr, left, lambda, right);

      Eigen::JacobiSVD<MatrixXcd> jacobi(m, Eigen::ComputeThinU | Eigen::ComputeThinV);
      MatrixXcd u = jacobi.matrixU();
      MatrixXcd v = jacobi.matrixV();
      const Eigen::VectorXd& values = jacobi.singularValues();
      std::vector<double> kept(values.data(), values.data() + values.size());
      // The Jacobi result is truncated by the same routine, so its kept count and values can be
      // compared with the split's one for one.
      TruncateSingularValues(u, kept, v);
      ASSERT_EQ(lambda.size(), kept.size());
      for (size_t i = 0; i < kept.size(); ++i) EXPECT_NEAR(lambda[i], kept[i], 1e-12) << i;

      const Eigen::Map<const Eigen::VectorXd> s(lambda.data(), static_cast<Eigen::Index>(lambda.size()));
      MatrixXcd ul(2 * dl, s.size()), vr(s.size(), 2 * dr);
      ul << left.blocks[0], left.blocks[1];
      vr << right.blocks[0], right.blocks[1];
      const Eigen::Map<const Eigen::VectorXd> sk(kept.data(), static_cast<Eigen::Index>(kept.size()));
      // Products are compared rather than factors, since singular vectors are fixed only up to a
      // phase and, for equal values, a rotation.
      const MatrixXcd expected = u * sk.cast<Complex>().asDiagonal() * v.adjoint();
      EXPECT_LT((ul * s.cast<Complex>().asDiagonal() * vr - expected).norm(), 1e-11);
    }
  }
}

TEST(LapackSvdTest, RefusesAMatrixWithoutNumbers) {
  MatrixXcd m = MatrixXcd::Identity(8, 8);
  m(3, 4) = Complex(std::numeric_limits<double>::quiet_NaN(), 0.0);
  MatrixXcd u, vt;
  std::vector<double> s;
  EXPECT_FALSE(LapackThinSvd(m, u, s, vt));
}

}  // namespace

}  // namespace taviron
