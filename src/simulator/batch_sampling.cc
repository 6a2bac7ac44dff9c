#include "simulator/batch_sampling.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "simulator/complex_quad.h"
#include "simulator/hot_kernel.h"
#include "simulator/matrix_product.h"
#include "simulator/matrix_storage.h"
#include "simulator/thread_scratch.h"

namespace taviron {

namespace {

using Complex = std::complex<double>;

// Per-thread storage, reused from one chunk of shots to the next. Matrices
// are row-major: one row per distinct outcome prefix.
struct BatchScratch {
  static constexpr ScratchKind kKind = ScratchKind::kBatchSampling;
  std::vector<Complex> rows;         // the left environments, groups x (bond)
  std::vector<Complex> next_rows;    // the same after the current site
  std::vector<Complex> products[2];  // rows times the site's block of each outcome
  std::vector<double> probabilities[2];
  std::vector<int> group;       // the row each shot follows
  std::vector<int> next_group;  // row of (row, outcome) after the current site, or -1
};

// a0 . b and a1 . b (no conjugation) accumulated for one column b, as the
// parts of two complex sums: [ar br, ai bi, ...] and [ar bi, ai br, ...].
struct PairSums {
  Quad same[2] = {{0.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0, 0.0}};
  Quad cross[2] = {{0.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0, 0.0}};
};

inline Complex SumOf(const Quad& same, const Quad& cross) {
  return {(same[0] - same[1]) + (same[2] - same[3]), (cross[0] + cross[1]) + (cross[2] + cross[3])};
}

// x_s(g, c) = lambda(c) * sum_j w(g, j) b_s(j, c) for both outcomes s: w is
// groups x dl (row-major), b_s dl x dr (column-major), x_s groups x dr
// (row-major); lambda null for a trivial bond. Rows go in pairs so that
// each column of b is read once for two of them.
TAVIRON_HOT_KERNEL void ContractRows(const Complex* w, Eigen::Index groups, Eigen::Index dl,
                                     const Complex* b0, const Complex* b1, Eigen::Index dr,
                                     const double* lambda, Complex* x0, Complex* x1) {
  for (Eigen::Index g = 0; g < groups; g += 2) {
    const bool pair = g + 1 < groups;
    const Complex* row[2] = {w + g * dl, w + (pair ? g + 1 : g) * dl};
    for (Eigen::Index c = 0; c < dr; ++c) {
      const Complex* column[2] = {b0 + c * dl, b1 + c * dl};
      PairSums sums[2];  // by row
      Eigen::Index j = 0;
      for (; j + 2 <= dl; j += 2) {
        const Quad b[2] = {TAVIRON_CONST_QUAD_AT(column[0] + j), TAVIRON_CONST_QUAD_AT(column[1] + j)};
        const Quad swapped[2] = {TAVIRON_SWAP_PARTS(b[0]), TAVIRON_SWAP_PARTS(b[1])};
        for (int r = 0; r < 2; ++r) {
          const Quad a = TAVIRON_CONST_QUAD_AT(row[r] + j);
          for (int s = 0; s < 2; ++s) {
            sums[r].same[s] += a * b[s];
            sums[r].cross[s] += a * swapped[s];
          }
        }
      }
      const double scale = lambda == nullptr ? 1.0 : lambda[c];
      Complex* out[2] = {x0, x1};
      for (int r = 0; r < (pair ? 2 : 1); ++r) {
        for (int s = 0; s < 2; ++s) {
          Complex sum = SumOf(sums[r].same[s], sums[r].cross[s]);
          if (j < dl) sum += row[r][j] * column[s][j];
          out[s][(g + r) * dr + c] = scale * sum;
        }
      }
    }
  }
}

// ContractRows for the site's two blocks, into products[0] and products[1]
// (each groups x dr, row-major, sized already): many rows against wide
// blocks through the library's product, whose row-major result is the
// column-major product of the transposes, X_s^T = b_s^T W^T.
void Contract(const Complex* w, Eigen::Index groups, const std::vector<MatrixXcd>& blocks,
              const double* lambda, std::vector<Complex> (&products)[2]) {
  const Eigen::Index dl = blocks[0].rows();
  const Eigen::Index dr = blocks[0].cols();
  if (std::min({groups, dl, dr}) >= kLibraryProductMinSide) {
    const Eigen::Map<const MatrixXcd> rows(w, dl, groups);
    bool done = true;
    for (int s = 0; s < 2 && done; ++s) {
      Eigen::Map<MatrixXcd> product(products[s].data(), dr, groups);
      done = LibraryProduct(blocks[static_cast<size_t>(s)], Factor::kTransposed, rows, Factor::kAsIs, product);
      if (done && lambda != nullptr) {
        for (Eigen::Index g = 0; g < groups; ++g) {
          Complex* column = product.data() + g * dr;
          for (Eigen::Index c = 0; c < dr; ++c) column[c] *= lambda[c];
        }
      }
    }
    if (done) return;
  }
  ContractRows(w, groups, dl, blocks[0].data(), blocks[1].data(), dr, lambda, products[0].data(),
               products[1].data());
}

double SquaredNorm(const Complex* x, Eigen::Index n) {
  double sum = 0.0;
  for (Eigen::Index i = 0; i < n; ++i) sum += std::norm(x[i]);
  return sum;
}

}  // namespace

int DrawSampledOutcome(double p0, double p1, double u) {
  const double total = p0 + p1;
  const double q0 = p0 / total;
  int outcome = q0 > u ? 0 : 1;
  if (outcome == 0 && q0 <= kNegligibleOutcomeProbability) outcome = 1;
  if (outcome == 1 && p1 / total <= kNegligibleOutcomeProbability) outcome = 0;
  return outcome;
}

void SampleConsecutiveSites(const MpsState& state, int64_t first, int64_t count,
                            const std::vector<double>& draws, std::vector<int>& outcomes) {
  const size_t sites = static_cast<size_t>(count);
  const size_t shots = sites == 0 ? 0 : draws.size() / sites;
  outcomes.resize(shots * sites);
  BatchScratch& w = ThreadScratch<BatchScratch>();
  const ReleasedOnFailure<BatchScratch> release(w);
  w.rows.assign(1, Complex(1.0));
  w.group.assign(shots, 0);
  Eigen::Index groups = 1;
  for (size_t j = 0; j < sites; ++j) {
    const size_t site = static_cast<size_t>(first) + j;
    const std::vector<double>& lambda = state.lambdas()[site];
    const std::vector<MatrixXcd>& blocks = state.sites()[site].blocks;
    const Eigen::Index dr = blocks[0].cols();
    const size_t size = static_cast<size_t>(groups * dr);
    for (int s = 0; s < 2; ++s) w.products[s].resize(size);
    Contract(w.rows.data(), groups, blocks, IsTrivialBond(lambda) ? nullptr : lambda.data(),
             w.products);
    for (int s = 0; s < 2; ++s) {
      w.probabilities[s].resize(static_cast<size_t>(groups));
      for (Eigen::Index g = 0; g < groups; ++g) {
        w.probabilities[s][static_cast<size_t>(g)] = SquaredNorm(w.products[s].data() + g * dr, dr);
      }
    }
    // Each shot draws from its row; the rows of the next site are the
    // (row, outcome) pairs drawn, numbered in the order they first appear.
    w.next_group.assign(2 * static_cast<size_t>(groups), -1);
    int next_groups = 0;
    for (size_t shot = 0; shot < shots; ++shot) {
      const size_t g = static_cast<size_t>(w.group[shot]);
      const int outcome = DrawSampledOutcome(w.probabilities[0][g], w.probabilities[1][g],
                                             draws[shot * sites + j]);
      outcomes[shot * sites + j] = outcome;
      int& next = w.next_group[2 * g + static_cast<size_t>(outcome)];
      if (next < 0) next = next_groups++;
      w.group[shot] = next;
    }
    w.next_rows.resize(static_cast<size_t>(next_groups) * static_cast<size_t>(dr));
    for (size_t pair = 0; pair < w.next_group.size(); ++pair) {
      const int next = w.next_group[pair];
      if (next < 0) continue;
      const size_t g = pair / 2;
      const size_t outcome = pair % 2;
      const double scale = 1.0 / std::sqrt(w.probabilities[outcome][g]);
      const Complex* from = w.products[outcome].data() + g * static_cast<size_t>(dr);
      Complex* to = w.next_rows.data() + static_cast<size_t>(next) * static_cast<size_t>(dr);
      for (Eigen::Index c = 0; c < dr; ++c) to[c] = from[c] * scale;
    }
    w.rows.swap(w.next_rows);
    groups = next_groups;
  }
}

}  // namespace taviron
