#include "simulator/matrix_product.h"

#include <algorithm>
#include <complex>

#include "simulator/lapack_library.h"

namespace taviron {

namespace {

// Eigen's products read the processor's cache sizes into a function-local
// static at the first product large enough to be cut into blocks: read here
// as the code loads instead, so that no run makes it and no fork catches it
// half made.
const bool eigen_cache_sizes_read_at_load = Eigen::l1CacheSize() > 0;

}  // namespace

bool LibraryProduct(const Eigen::Ref<const Eigen::MatrixXcd>& a, Factor op_a,
                    const Eigen::Ref<const Eigen::MatrixXcd>& b, Factor op_b,
                    Eigen::Ref<Eigen::MatrixXcd> c) {
  if (!OpenLapackLibrary()) return false;
  const LapackInt m = static_cast<LapackInt>(c.rows());
  const LapackInt n = static_cast<LapackInt>(c.cols());
  const LapackInt k = static_cast<LapackInt>(op_a == Factor::kAsIs ? a.cols() : a.rows());
  const LapackInt lda = static_cast<LapackInt>(std::max<Eigen::Index>(1, a.outerStride()));
  const LapackInt ldb = static_cast<LapackInt>(std::max<Eigen::Index>(1, b.outerStride()));
  const LapackInt ldc = static_cast<LapackInt>(std::max<Eigen::Index>(1, c.outerStride()));
  const std::complex<double> one = 1.0;
  const std::complex<double> zero = 0.0;
  const char transa = static_cast<char>(op_a);
  const char transb = static_cast<char>(op_b);
  const LibraryCallGuard call;
  call.routines().zgemm(&transa, &transb, &m, &n, &k, &one, a.data(), &lda, b.data(), &ldb, &zero,
                        c.data(), &ldc, 1, 1);
  return true;
}

}  // namespace taviron
