#ifndef TAVIRON_SIMULATOR_SVD_ROUTES_H
#define TAVIRON_SIMULATOR_SVD_ROUTES_H

#include <array>
#include <vector>

#include <Eigen/Dense>

namespace taviron {

// The singular value decompositions that a split may take: which one a
// matrix's shape takes first, and which one takes over when a route fails
// (a matrix holding no numbers, a routine that does not converge, a
// library that cannot be opened). Every route's storage lives in the
// calling thread's DecompositionWorkspace (decomposition_workspace.h).
//
//   route               first for                       falls back to
//   small Jacobi        short side <= kSmallSvdMaxSide   Eigen Jacobi
//                       and <= kSmallSvdMaxElements
//   Gram                every other shape                divide and conquer
//   divide and conquer  -                                QR iteration
//   QR iteration        -                                Eigen Jacobi
//   Eigen Jacobi        -                                -
//
// What each route gains, with the command that measures it, is written in
// src/simulator/README.md ("Decomposition routes") and beside the routes.
enum class SvdRouteId : int {
  kSmallJacobi,       // small_svd.h: pivoted QR, then one-sided Jacobi sweeps on R
  kGram,              // gram_svd.h: eigendecomposition of the short side's Gram matrix
  kDivideAndConquer,  // lapack_svd.h: LAPACK's zgesdd
  kQrIteration,       // lapack_svd.h: LAPACK's zgesvd
  kEigenJacobi,       // Eigen's two-sided Jacobi SVD, which never refuses
  kCount
};
constexpr SvdRouteId kNoFallback = SvdRouteId::kCount;

// The largest short side, and the most elements, of a matrix that the
// small Jacobi route takes first. Measured on one processor with
//   cmake -S . -B build/bench -G Ninja -DTAVIRON_BENCH=ON && ninja -C build/bench taviron_bench
//   taskset -c 3 build/bench/bench/taviron_bench 1 crossover        (each matrix)
//   taskset -c 3 build/bench/bench/taviron_bench 5 brickwork        (whole runs)
//   taskset -c 3 build/bench/bench/taviron_bench 7 long-range
// Per matrix the Gram route is ahead from a side of about 28 on spread-out
// values (32 x 32 Gaussian: 101 against 149 us) and behind on equal ones
// (81 against 33 us). On whole runs a limit of 32 makes a random circuit
// slower (brickwork-16-d10: 976 against 902 ms, medians of 5) and a
// 60-qubit circuit of long-range cx, whose swaps leave the Jacobi sweeps
// nearly orthogonal rows, faster (120.8 against 125.2 ms, medians of 7):
// 31 keeps the random circuits' time, and the long-range one is faster
// than before the Gram route (219 against 324 ms in Python, see
// src/simulator/README.md).
constexpr Eigen::Index kSmallSvdMaxSide = 31;
constexpr Eigen::Index kSmallSvdMaxElements = 2048;

// m = u diag(s) vt, thin (u r x k, vt k x c, s descending); true when the
// route has decomposed m. A route may keep only the significant values
// (the Gram route), and may leave u and vt larger than k (only the first k
// columns and rows count).
using SvdRoutine = bool (*)(const Eigen::MatrixXcd& m, Eigen::MatrixXcd& u, std::vector<double>& s,
                            Eigen::MatrixXcd& vt);

struct SvdRoute {
  SvdRouteId id;
  const char* method;  // the method, as the README names it
  SvdRoutine run;
  SvdRouteId fallback;
};

// One row per route, in the order of SvdRouteId.
using SvdRouteTable = std::array<SvdRoute, static_cast<size_t>(SvdRouteId::kCount)>;

// The routes the splits take.
const SvdRouteTable& SvdRoutes();

// The route a rows x cols matrix takes first.
SvdRouteId FirstSvdRoute(Eigen::Index rows, Eigen::Index cols);

// Decomposes m through `routes`: the first route of its shape, then each
// fallback in turn until one decomposes it. Returns the route that did
// (kNoFallback when none did, which the last one never lets happen).
SvdRouteId DecomposeThroughRoutes(const SvdRouteTable& routes, const Eigen::MatrixXcd& m, Eigen::MatrixXcd& u,
                                  std::vector<double>& s, Eigen::MatrixXcd& vt);

}  // namespace taviron

#endif
