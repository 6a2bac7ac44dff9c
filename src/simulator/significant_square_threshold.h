#ifndef TAVIRON_SIMULATOR_SIGNIFICANT_SQUARE_THRESHOLD_H
#define TAVIRON_SIMULATOR_SIGNIFICANT_SQUARE_THRESHOLD_H

namespace taviron {

// A singular value s of a split is kept when s * s is strictly above this:
// the cut of the two-site splits (two_site_split.h) and the values that the
// Gram route computes at all (svd_routes.cc, gram_svd.h).
constexpr double kSignificantSquareThreshold = 1e-8;

}  // namespace taviron

#endif
