#include "simulator/small_svd.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numeric>

#include "simulator/complex_quad.h"
#include "simulator/hot_kernel.h"
#include "simulator/matrix_product.h"
#include "simulator/decomposition_workspace.h"
#include "simulator/matrix_storage.h"

namespace taviron {

namespace {

using Complex = std::complex<double>;

// Rows of R whose trailing block is below this, relative to the Frobenius
// norm of the matrix, are left out: the values they could add are far
// below the split's cut, and leaving them out changes the matrix by less.
constexpr double kRankTolerance = 1e-14;
// A pair of columns counts as orthogonal when |x_p^H x_q| is at most this
// times sqrt(column length) times |x_p| |x_q|.
constexpr double kOrthogonalityTolerance = std::numeric_limits<double>::epsilon();
constexpr int kMaxSweeps = 60;
// Columns whose value is below this fraction of the largest are made
// orthogonal again by OrthonormaliseImages.
constexpr double kReorthogonaliseBelow = 1e-1;
// A column norm that the pivoted QR lowers row by row is computed anew once
// it has fallen to this fraction of its last computed value, before the
// cancellation costs it more than half of its digits.
constexpr double kNormRecomputation = 1e-8;

// The kernels below work on complex vectors two numbers at a time
// (complex_quad.h).
// The kernels are inlined into their callers, which are compiled for both
// instruction sets (TAVIRON_HOT_KERNEL): a call per column pair would cost
// as much as the work on columns this short.
#define TAVIRON_INLINE_KERNEL inline __attribute__((always_inline))

// f times the two numbers of the Quad b, for a complex f.
#define TAVIRON_TIMES(f, b)                                                  \
  (Quad{(f).real(), (f).real(), (f).real(), (f).real()} * (b) +            \
   Quad{-(f).imag(), (f).imag(), -(f).imag(), (f).imag()} * TAVIRON_SWAP_PARTS(b))

// x^H y.
TAVIRON_INLINE_KERNEL Complex Dot(const Complex* x, const Complex* y, Eigen::Index n) {
  Quad same = {0.0, 0.0, 0.0, 0.0};   // xr yr, xi yi, ...
  Quad cross = {0.0, 0.0, 0.0, 0.0};  // xr yi, xi yr, ...
  Eigen::Index i = 0;
  for (; i + 2 <= n; i += 2) {
    const Quad a = TAVIRON_CONST_QUAD_AT(x + i);
    const Quad b = TAVIRON_CONST_QUAD_AT(y + i);
    same += a * b;
    cross += a * TAVIRON_SWAP_PARTS(b);
  }
  double re = (same[0] + same[2]) + (same[1] + same[3]);
  double im = (cross[0] + cross[2]) - (cross[1] + cross[3]);
  if (i < n) {
    re += x[i].real() * y[i].real() + x[i].imag() * y[i].imag();
    im += x[i].real() * y[i].imag() - x[i].imag() * y[i].real();
  }
  return {re, im};
}

TAVIRON_INLINE_KERNEL double SquaredNorm(const Complex* x, Eigen::Index n) {
  Quad sum = {0.0, 0.0, 0.0, 0.0};
  Eigen::Index i = 0;
  for (; i + 2 <= n; i += 2) {
    const Quad a = TAVIRON_CONST_QUAD_AT(x + i);
    sum += a * a;
  }
  double total = (sum[0] + sum[2]) + (sum[1] + sum[3]);
  if (i < n) total += x[i].real() * x[i].real() + x[i].imag() * x[i].imag();
  return total;
}

// y := y + f w.
TAVIRON_INLINE_KERNEL void AddScaled(Complex* y, const Complex* w, Complex f, Eigen::Index n) {
  const Quad re = {f.real(), f.real(), f.real(), f.real()};
  const Quad signed_im = {-f.imag(), f.imag(), -f.imag(), f.imag()};
  Eigen::Index i = 0;
  for (; i + 2 <= n; i += 2) {
    const Quad b = TAVIRON_CONST_QUAD_AT(w + i);
    TAVIRON_QUAD_AT(y + i) += re * b + signed_im * TAVIRON_SWAP_PARTS(b);
  }
  if (i < n) {
    y[i] = Complex(y[i].real() + f.real() * w[i].real() - f.imag() * w[i].imag(),
                   y[i].imag() + f.real() * w[i].imag() + f.imag() * w[i].real());
  }
}

// [x, y] := [x, y] [[c, s], [-s e, c e]] (e of modulus 1): a unitary
// combination of two columns.
TAVIRON_INLINE_KERNEL void Rotate(Complex* x, Complex* y, Eigen::Index n, double c, double s, Complex e) {
  const Quad re = {e.real(), e.real(), e.real(), e.real()};
  const Quad signed_im = {-e.imag(), e.imag(), -e.imag(), e.imag()};
  const Quad cq = {c, c, c, c};
  const Quad sq = {s, s, s, s};
  Eigen::Index i = 0;
  for (; i + 2 <= n; i += 2) {
    const Quad a = TAVIRON_CONST_QUAD_AT(x + i);
    const Quad y_in = TAVIRON_CONST_QUAD_AT(y + i);
    const Quad b = re * y_in + signed_im * TAVIRON_SWAP_PARTS(y_in);  // e y
    TAVIRON_QUAD_AT(x + i) = cq * a - sq * b;
    TAVIRON_QUAD_AT(y + i) = sq * a + cq * b;
  }
  if (i < n) {
    const double xr = x[i].real(), xi = x[i].imag();
    const double yr = e.real() * y[i].real() - e.imag() * y[i].imag();
    const double yi = e.real() * y[i].imag() + e.imag() * y[i].real();
    x[i] = Complex(c * xr - s * yr, c * xi - s * yi);
    y[i] = Complex(s * xr + c * yr, s * xi + c * yi);
  }
}

// x_a[l]^H x_b[l] for the pairs l < N of columns of length n, in one pass,
// so that the sums of different pairs need not wait for each other.
template <int N>
TAVIRON_INLINE_KERNEL void PairDots(const Complex* const* x_a, const Complex* const* x_b, Eigen::Index n,
                                    Complex* g) {
  Quad same[N];
  Quad cross[N];
  for (int l = 0; l < N; ++l) same[l] = cross[l] = Quad{0.0, 0.0, 0.0, 0.0};
  Eigen::Index i = 0;
  for (; i + 2 <= n; i += 2) {
    for (int l = 0; l < N; ++l) {
      const Quad a = TAVIRON_CONST_QUAD_AT(x_a[l] + i);
      const Quad b = TAVIRON_CONST_QUAD_AT(x_b[l] + i);
      same[l] += a * b;
      cross[l] += a * TAVIRON_SWAP_PARTS(b);
    }
  }
  for (int l = 0; l < N; ++l) {
    double re = (same[l][0] + same[l][2]) + (same[l][1] + same[l][3]);
    double im = (cross[l][0] + cross[l][2]) - (cross[l][1] + cross[l][3]);
    if (i < n) {
      const Complex a = x_a[l][i];
      const Complex b = x_b[l][i];
      re += a.real() * b.real() + a.imag() * b.imag();
      im += a.real() * b.imag() - a.imag() * b.real();
    }
    g[l] = {re, im};
  }
}

// Householder QR with column pivoting of a (rows >= cols), in place: a
// holds R on and above its diagonal (what is below is left over), ws.perm
// the columns' original places. Stops once the columns left have a squared
// norm of at most `negligible`; returns the number of reflectors (the
// rank).
TAVIRON_HOT_KERNEL Eigen::Index PivotedQr(StorageMatrix& a, SmallSvdStorage& ws, double negligible) {
  const Eigen::Index rows = a.rows();
  const Eigen::Index cols = a.cols();
  if (ws.w.size() < static_cast<size_t>(rows)) ws.w.resize(static_cast<size_t>(rows));
  // The squared norm of each column below the rows done, lowered by the
  // square of each row as it is done, and computed anew (and kept in
  // `exact`) when that has cancelled most of it.
  ws.norms.resize(static_cast<size_t>(cols));
  ws.exact.resize(static_cast<size_t>(cols));
  for (Eigen::Index c = 0; c < cols; ++c) {
    ws.norms[static_cast<size_t>(c)] = ws.exact[static_cast<size_t>(c)] = SquaredNorm(&a(0, c), rows);
  }
  ws.perm.resize(static_cast<size_t>(cols));
  std::iota(ws.perm.begin(), ws.perm.end(), 0);
  Eigen::Index rank = 0;
  for (Eigen::Index j = 0; j < cols; ++j) {
    const Eigen::Index len = rows - j;
    double rest = 0.0;
    Eigen::Index best = j;
    for (Eigen::Index c = j; c < cols; ++c) {
      double& n2 = ws.norms[static_cast<size_t>(c)];
      double& exact = ws.exact[static_cast<size_t>(c)];
      if (j > 0) n2 -= std::norm(a(j - 1, c));
      if (n2 <= kNormRecomputation * exact) n2 = exact = SquaredNorm(&a(j, c), len);
      rest += n2;
      if (n2 > ws.norms[static_cast<size_t>(best)]) best = c;
    }
    if (rest <= negligible) break;
    if (best != j) {
      a.col(j).swap(a.col(best));
      std::swap(ws.perm[static_cast<size_t>(j)], ws.perm[static_cast<size_t>(best)]);
      std::swap(ws.norms[static_cast<size_t>(j)], ws.norms[static_cast<size_t>(best)]);
      std::swap(ws.exact[static_cast<size_t>(j)], ws.exact[static_cast<size_t>(best)]);
      best = j;
    }
    // H = I - 2 v v^H with v = x + phase |x| e_1 normalised, so that
    // H x = -phase |x| e_1.
    Complex* x = &a(j, j);
    Complex* v = ws.w.data();
    const double x_norm = std::sqrt(SquaredNorm(x, len));
    const double alpha_abs = std::sqrt(x[0].real() * x[0].real() + x[0].imag() * x[0].imag());
    const Complex phase = alpha_abs > 0.0 ? x[0] / alpha_abs : Complex(1.0);
    std::copy(x, x + len, v);
    v[0] += phase * x_norm;
    const double v_scale = 1.0 / std::sqrt(2.0 * x_norm * (x_norm + alpha_abs));
    for (Eigen::Index i = 0; i < len; ++i) v[i] *= v_scale;
    x[0] = -phase * x_norm;
    // The columns after j, four at a time so that their dot products are
    // summed in one pass.
    Eigen::Index c = j + 1;
    for (; c + 4 <= cols; c += 4) {
      const Complex* same[4] = {v, v, v, v};
      const Complex* ys[4] = {&a(j, c), &a(j, c + 1), &a(j, c + 2), &a(j, c + 3)};
      Complex dots[4];
      PairDots<4>(same, ys, len, dots);
      for (int l = 0; l < 4; ++l) AddScaled(&a(j, c + l), v, -2.0 * dots[l], len);
    }
    for (; c < cols; ++c) {
      Complex* y = &a(j, c);
      AddScaled(y, v, -2.0 * Dot(v, y, len), len);
    }
    rank = j + 1;
  }
  return rank;
}

// The pairs of columns that one step of the Jacobi method works on
// together: they share no column, so their rotations are independent.
constexpr int kPairsAtOnce = 4;

struct PairBatch {
  Eigen::Index p[kPairsAtOnce];
  Eigen::Index q[kPairsAtOnce];
  int size = 0;
};

// Makes each pair of the batch orthogonal, unless it is already to within
// tolerance2 (relative, squared); norms holds the columns' squared norms,
// kept up to date. Returns whether any pair was rotated.
TAVIRON_INLINE_KERNEL bool RotateBatch(StorageMatrix& x, std::vector<double>& norms, const PairBatch& batch,
                                       double tolerance2) {
  const Eigen::Index length = x.rows();
  const Complex* x_a[kPairsAtOnce];
  const Complex* x_b[kPairsAtOnce];
  for (int l = 0; l < batch.size; ++l) {
    x_a[l] = &x(0, batch.p[l]);
    x_b[l] = &x(0, batch.q[l]);
  }
  Complex g[kPairsAtOnce];
  switch (batch.size) {
    case 4: PairDots<4>(x_a, x_b, length, g); break;
    case 3: PairDots<3>(x_a, x_b, length, g); break;
    case 2: PairDots<2>(x_a, x_b, length, g); break;
    default: PairDots<1>(x_a, x_b, length, g); break;
  }
  // The rotations' parameters first, so that the pairs' square roots and
  // divisions overlap; then the rotations.
  double c[kPairsAtOnce], s[kPairsAtOnce];
  Complex e[kPairsAtOnce];
  bool rotate[kPairsAtOnce];
  bool rotated = false;
  for (int l = 0; l < batch.size; ++l) {
    double& np = norms[static_cast<size_t>(batch.p[l])];
    double& nq = norms[static_cast<size_t>(batch.q[l])];
    const double g_norm = g[l].real() * g[l].real() + g[l].imag() * g[l].imag();
    rotate[l] = np != 0.0 && nq != 0.0 && g_norm > tolerance2 * np * nq;
    if (!rotate[l]) continue;
    rotated = true;
    const double g_abs = std::sqrt(g_norm);
    // The rotation that makes the pair orthogonal, by the smaller of the
    // two angles that do: t = tan of that angle, written so that its two
    // roots need not wait for each other.
    const double gap = nq - np;
    const double t = std::copysign(2.0 * g_abs, gap) / (std::abs(gap) + std::sqrt(gap * gap + 4.0 * g_norm));
    c[l] = 1.0 / std::sqrt(1.0 + t * t);
    s[l] = c[l] * t;
    e[l] = Complex(g[l].real() / g_abs, -g[l].imag() / g_abs);
    np = std::max(0.0, np - t * g_abs);
    nq += t * g_abs;
  }
  for (int l = 0; l < batch.size; ++l) {
    if (rotate[l]) Rotate(&x(0, batch.p[l]), &x(0, batch.q[l]), length, c[l], s[l], e[l]);
  }
  return rotated;
}

// The one-sided Jacobi method on the columns of x, in the cyclic order by
// rows: (0, 1), (0, 2), ..., (0, k-1), (1, 2), ... That order converges in
// few sweeps on the adjoint of a pivoted R, but each rotation waits on the
// one before it. The rotations are done instead by anti-diagonals, the
// pairs p + q = d for d = 1, 2, ..., 2k-3, a few at a time: the pairs of
// an anti-diagonal share no column, and every column meets its rotations
// in the same order as in the cyclic one, so the result is the same. The
// rotations are not gathered: the caller recovers what it needs of them
// from x afterwards. False when the columns are not orthogonal after the
// most sweeps allowed.
TAVIRON_HOT_KERNEL bool OrthogonaliseColumns(StorageMatrix& x, std::vector<double>& norms) {
  const Eigen::Index length = x.rows();
  const Eigen::Index k = x.cols();
  norms.resize(static_cast<size_t>(k));
  const double tolerance2 = kOrthogonalityTolerance * kOrthogonalityTolerance * static_cast<double>(length);
  for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
    for (Eigen::Index i = 0; i < k; ++i) norms[static_cast<size_t>(i)] = SquaredNorm(&x(0, i), length);
    bool rotated = false;
    for (Eigen::Index d = 1; d + 2 < 2 * k; ++d) {
      PairBatch batch;
      for (Eigen::Index p = std::max<Eigen::Index>(0, d - (k - 1)); 2 * p < d; ++p) {
        batch.p[batch.size] = p;
        batch.q[batch.size] = d - p;
        if (++batch.size == kPairsAtOnce) {
          rotated |= RotateBatch(x, norms, batch, tolerance2);
          batch.size = 0;
        }
      }
      if (batch.size > 0) rotated |= RotateBatch(x, norms, batch, tolerance2);
    }
    if (!rotated) return true;
  }
  return false;
}

// Makes column i of y (rows x columns, the columns `stride` apart)
// orthogonal to the orthonormal columns before it, and of unit length: a
// pass of the classical Gram-Schmidt method (the projections all taken
// from the column as it was, so that its dot products need not wait for
// each other), and a second one when the first lowers its length by more
// than a factor 1/sqrt(2). A column that still loses that much lies in the
// span of the others (or is zero), and is replaced by the unit vector of
// the row that weighs least in them, which cannot: the i < rows columns
// before it weigh i in all. `dots` is scratch.
TAVIRON_HOT_KERNEL void Reorthonormalise(Complex* y, Eigen::Index stride, Eigen::Index rows, Eigen::Index i,
                                         std::vector<Complex>& dots) {
  const auto at = [&](Eigen::Index j) { return y + j * stride; };
  Complex* column = at(i);
  dots.resize(static_cast<size_t>(i));
  for (int attempt = 0; attempt < 2; ++attempt) {
    double before = SquaredNorm(column, rows);
    for (int pass = 0; pass < 2; ++pass) {
      const Complex* same[kPairsAtOnce] = {column, column, column, column};
      Eigen::Index j = 0;
      for (; j + kPairsAtOnce <= i; j += kPairsAtOnce) {
        const Complex* others[kPairsAtOnce] = {at(j), at(j + 1), at(j + 2), at(j + 3)};
        PairDots<kPairsAtOnce>(others, same, rows, &dots[static_cast<size_t>(j)]);
      }
      for (; j < i; ++j) dots[static_cast<size_t>(j)] = Dot(at(j), column, rows);
      for (j = 0; j < i; ++j) AddScaled(column, at(j), -dots[static_cast<size_t>(j)], rows);
      const double after = SquaredNorm(column, rows);
      if (after > 0.5 * before) {
        const double scale = 1.0 / std::sqrt(after);
        for (Eigen::Index r = 0; r < rows; ++r) column[r] *= scale;
        return;
      }
      before = after;
    }
    Eigen::Index lightest = 0;
    double lightest_weight = std::numeric_limits<double>::infinity();
    for (Eigen::Index r = 0; r < rows; ++r) {
      double weight = 0.0;
      for (Eigen::Index j = 0; j < i; ++j) weight += std::norm(at(j)[r]);
      if (weight < lightest_weight) {
        lightest_weight = weight;
        lightest = r;
      }
    }
    std::fill(column, column + rows, Complex(0.0));
    column[lightest] = 1.0;
  }
}

// out := t s for t of rows x cols and s of cols x k, each column of out
// summed four columns of t at a time. For products with a short side,
// where the library's product would not be called and Eigen's is compiled
// for the baseline instruction set only.
TAVIRON_HOT_KERNEL void ShortProduct(const Eigen::Ref<const MatrixXcd>& t, const StorageMatrix& s, StorageMatrix& out) {
  const Eigen::Index rows = t.rows();
  const Eigen::Index cols = t.cols();
  const auto column = [&](Eigen::Index c) { return t.data() + c * t.outerStride(); };
  for (Eigen::Index i = 0; i < s.cols(); ++i) {
    Complex* y = &out(0, i);
    std::fill(y, y + rows, Complex(0.0));
    Eigen::Index c = 0;
    for (; c + 4 <= cols; c += 4) {
      const Complex f0 = s(c, i), f1 = s(c + 1, i), f2 = s(c + 2, i), f3 = s(c + 3, i);
      const Complex* w0 = column(c);
      const Complex* w1 = column(c + 1);
      const Complex* w2 = column(c + 2);
      const Complex* w3 = column(c + 3);
      Eigen::Index r = 0;
      for (; r + 2 <= rows; r += 2) {
        const Quad b0 = TAVIRON_CONST_QUAD_AT(w0 + r);
        const Quad b1 = TAVIRON_CONST_QUAD_AT(w1 + r);
        const Quad b2 = TAVIRON_CONST_QUAD_AT(w2 + r);
        const Quad b3 = TAVIRON_CONST_QUAD_AT(w3 + r);
        TAVIRON_QUAD_AT(y + r) += TAVIRON_TIMES(f0, b0) + TAVIRON_TIMES(f1, b1) + TAVIRON_TIMES(f2, b2) +
                                  TAVIRON_TIMES(f3, b3);
      }
      if (r < rows) y[r] += f0 * w0[r] + f1 * w1[r] + f2 * w2[r] + f3 * w3[r];
    }
    for (; c < cols; ++c) AddScaled(y, column(c), s(c, i), rows);
  }
}

// One value 0 with unit vectors: the decomposition of a zero matrix.
template <typename Right>
Eigen::Index ZeroSvd(Eigen::Index rows, Eigen::Index cols, SmallSvdStorage& ws, Right&& right) {
  ws.values.assign(1, 0.0);
  StorageMatrix left = ViewOf(ws.left, rows, 1);
  left.setZero();
  left(0, 0) = 1.0;
  for (Eigen::Index c = 0; c < cols; ++c) right(c, 0, Complex(c == 0 ? 1.0 : 0.0));
  return 1;
}

// TallSvd for a matrix of one or two columns, most of the splits of a
// weakly entangled state: the one-sided Jacobi method on its columns
// themselves, whose rotations, 2 x 2, are gathered; no QR, no product.
// A value whose square is not above the rank tolerance's share of the
// matrix's is left out, as the QR would leave it out.
template <typename Right>
Eigen::Index NarrowSvd(const Eigen::Ref<const MatrixXcd>& t, SmallSvdStorage& ws, Right&& right) {
  const Eigen::Index rows = t.rows();
  const Eigen::Index cols = t.cols();
  StorageMatrix x = ViewOf(ws.left, rows, cols);
  x = t;
  Complex j[2][2] = {{1.0, 0.0}, {0.0, 1.0}};  // j[column][row]
  double norms[2] = {SquaredNorm(&x(0, 0), rows), cols > 1 ? SquaredNorm(&x(0, 1), rows) : 0.0};
  const double negligible = kRankTolerance * kRankTolerance * (norms[0] + norms[1]);
  if (cols > 1) {
    const double tolerance2 = kOrthogonalityTolerance * kOrthogonalityTolerance * static_cast<double>(rows);
    int sweep = 0;
    for (; sweep < kMaxSweeps; ++sweep) {
      // A column at the rank tolerance is left out, whatever its angle: it
      // is rounding, which the rotations would only stir.
      const double np = norms[0], nq = norms[1];
      if (!(np > negligible) || !(nq > negligible)) break;
      const Complex g = Dot(&x(0, 0), &x(0, 1), rows);
      const double g_norm = g.real() * g.real() + g.imag() * g.imag();
      if (g_norm <= tolerance2 * np * nq) break;
      const double g_abs = std::sqrt(g_norm);
      const double gap = nq - np;
      const double tangent = std::copysign(2.0 * g_abs, gap) / (std::abs(gap) + std::sqrt(gap * gap + 4.0 * g_norm));
      const double c = 1.0 / std::sqrt(1.0 + tangent * tangent);
      const Complex e(g.real() / g_abs, -g.imag() / g_abs);
      Rotate(&x(0, 0), &x(0, 1), rows, c, c * tangent, e);
      Rotate(j[0], j[1], 2, c, c * tangent, e);
      norms[0] = SquaredNorm(&x(0, 0), rows);
      norms[1] = SquaredNorm(&x(0, 1), rows);
    }
    if (sweep == kMaxSweeps) return 0;
  }
  // x = t j holds the left vectors times their values; V = j.
  const int first = norms[1] > norms[0] ? 1 : 0;
  Eigen::Index k = 0;
  ws.values.clear();
  for (const int from : {first, 1 - first}) {
    if (from >= cols || !(norms[from] > negligible)) continue;
    const double value = std::sqrt(norms[from]);
    ws.values.push_back(value);
    for (Eigen::Index c = 0; c < cols; ++c) right(c, k, j[from][c]);
    ++k;
  }
  if (k == 0) return ZeroSvd(rows, cols, ws, right);
  // The kept columns, larger value first, normalised.
  if (first == 1) x.col(0).swap(x.col(1));
  for (Eigen::Index i = 0; i < k; ++i) x.col(i) /= ws.values[static_cast<size_t>(i)];
  return k;
}

// The thin SVD of the tall matrix t (rows >= cols), a copy of which the
// pivoted QR reduces: the values in ws.values (descending), the left
// factor (rows x k) in ws.left, and the right factor V (cols x k) handed to
// `right`(c, i, value) element by element. Returns k, or 0 when the Jacobi
// method does not converge.
template <typename Right>
Eigen::Index TallSvd(const Eigen::Ref<const MatrixXcd>& t, SmallSvdStorage& ws, Right&& right) {
  if (t.cols() <= 2) return NarrowSvd(t, ws, right);
  const Eigen::Index rows = t.rows();
  const Eigen::Index cols = t.cols();
  StorageMatrix a = ViewOf(ws.a, rows, cols);
  a = t;
  const double total = a.squaredNorm();
  const Eigen::Index k = PivotedQr(a, ws, kRankTolerance * kRankTolerance * total);
  if (k == 0) return ZeroSvd(rows, cols, ws, right);
  // X = (the first k rows of R)^H; R is upper trapezoidal.
  StorageMatrix x = ViewOf(ws.x, cols, k);
  for (Eigen::Index i = 0; i < k; ++i) {
    for (Eigen::Index c = 0; c < cols; ++c) x(c, i) = c < i ? Complex(0.0) : std::conj(a(i, c));
  }
  if (!OrthogonaliseColumns(x, ws.norms)) return 0;

  // X J = W diag(values) for a unitary J: the values are the column norms,
  // W the normalised columns. R_k = J diag(values) W^H, so with t P = Q R
  // the right factor is V = P W and the left one Q J = t V diag(values)^-1
  // (up to the rows of R that the QR left out, which add to each column
  // only what is orthogonal to all of Q J).
  ws.norms.resize(static_cast<size_t>(k));
  for (Eigen::Index i = 0; i < k; ++i) ws.norms[static_cast<size_t>(i)] = std::sqrt(SquaredNorm(&x(0, i), cols));
  ws.order.resize(static_cast<size_t>(k));
  std::iota(ws.order.begin(), ws.order.end(), 0);
  // Insertion sort, descending, equal values in their order: k is small.
  for (size_t i = 1; i < ws.order.size(); ++i) {
    const Eigen::Index moving = ws.order[i];
    size_t to = i;
    for (; to > 0 && ws.norms[static_cast<size_t>(ws.order[to - 1])] < ws.norms[static_cast<size_t>(moving)]; --to) {
      ws.order[to] = ws.order[to - 1];
    }
    ws.order[to] = moving;
  }
  ws.values.resize(static_cast<size_t>(k));
  StorageMatrix scaled = ViewOf(ws.scaled, cols, k);  // V diag(values)^-1
  for (Eigen::Index i = 0; i < k; ++i) {
    const Eigen::Index from = ws.order[static_cast<size_t>(i)];
    const double value = ws.norms[static_cast<size_t>(from)];
    ws.values[static_cast<size_t>(i)] = value;
    const double inverse = value > 0.0 ? 1.0 / value : 0.0;
    for (Eigen::Index c = 0; c < cols; ++c) {
      const Eigen::Index place = ws.perm[static_cast<size_t>(c)];
      const Complex v = x(c, from) * inverse;
      right(place, i, v);
      scaled(place, i) = v * inverse;
    }
  }
  StorageMatrix left = ViewOf(ws.left, rows, k);
  if (std::min({rows, cols, k}) >= kLibraryProductMinSide) {
    MultiplyInto(t, scaled, left);
  } else {
    ShortProduct(t, scaled, left);
  }
  OrthonormaliseImages(left, ws.values, true);
  return k;
}

}  // namespace

Eigen::Index PivotedTriangularFactor(const MatrixXcd& m, MatrixXcd& r) {
  const DecompositionScope scope;
  SmallSvdStorage& ws = scope->small;
  const Eigen::Index rows = m.rows();
  const Eigen::Index cols = m.cols();
  StorageMatrix a = ViewOf(ws.a, rows, cols);
  a = m;
  const Eigen::Index k = std::max<Eigen::Index>(1, PivotedQr(a, ws, kRankTolerance * kRankTolerance * a.squaredNorm()));
  // R P^T: column c of R goes back to column perm[c].
  ResizeMatrix(r, k, cols);
  for (Eigen::Index c = 0; c < cols; ++c) {
    const Eigen::Index to = ws.perm[static_cast<size_t>(c)];
    for (Eigen::Index i = 0; i < k; ++i) r(i, to) = i <= c ? a(i, c) : Complex(0.0);
  }
  return k;
}

void OrthonormaliseImages(Eigen::Ref<MatrixXcd> y, const std::vector<double>& values, bool over_values) {
  const DecompositionScope scope;
  std::vector<Complex>& dots = scope->small.dots;
  const Eigen::Index rows = y.rows();
  const double largest = values.empty() ? 0.0 : values[0];
  for (Eigen::Index i = 0; i < y.cols(); ++i) {
    Complex* column = &y(0, i);
    if (values[static_cast<size_t>(i)] >= kReorthogonaliseBelow * largest && largest > 0.0) {
      if (over_values) continue;
      const double length2 = SquaredNorm(column, rows);
      const double scale = length2 > 0.0 ? 1.0 / std::sqrt(length2) : 0.0;
      for (Eigen::Index r = 0; r < rows; ++r) column[r] *= scale;
    } else {
      Reorthonormalise(y.data(), y.outerStride(), rows, i, dots);
    }
  }
}

bool SmallThinSvd(const MatrixXcd& m, MatrixXcd& u, std::vector<double>& s, MatrixXcd& vt, bool trim) {
  if (!m.allFinite()) return false;
  const DecompositionScope scope;
  SmallSvdStorage& ws = scope->small;
  const Eigen::Index r = m.rows();
  const Eigen::Index c = m.cols();
  const Eigen::Index k_max = std::min(r, c);
  Eigen::Index k = 0;
  if (r >= c) {
    // m = L diag(s) V^H: vt gets V^H directly.
    ResizeMatrix(vt, k_max, c);
    k = TallSvd(m, ws, [&](Eigen::Index col, Eigen::Index i, Complex value) { vt(i, col) = std::conj(value); });
    if (k == 0) return false;
    ResizeMatrix(u, r, trim ? k : k_max);
    u.leftCols(k) = ViewOf(ws.left, r, k);
    if (trim) vt.conservativeResize(k, Eigen::NoChange);
  } else {
    // m^H = L diag(s) V^H, so m = V diag(s) L^H: u gets V directly.
    StorageMatrix tall = ViewOf(ws.tall, c, r);
    tall = m.adjoint();
    ResizeMatrix(u, r, k_max);
    k = TallSvd(tall, ws, [&](Eigen::Index row, Eigen::Index i, Complex value) { u(row, i) = value; });
    if (k == 0) return false;
    if (trim) u.conservativeResize(Eigen::NoChange, k);
    ResizeMatrix(vt, trim ? k : k_max, c);
    vt.topRows(k) = ViewOf(ws.left, c, k).adjoint();
  }
  s.assign(ws.values.begin(), ws.values.end());
  return true;
}

}  // namespace taviron
