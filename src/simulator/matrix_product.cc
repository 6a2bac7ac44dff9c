#include "simulator/matrix_product.h"

#include <complex>

#include "simulator/lapack_library.h"

namespace taviron {

bool ZgemmProduct(const Eigen::Ref<const Eigen::MatrixXcd>& a,
                  const Eigen::Ref<const Eigen::MatrixXcd>& b, Eigen::Ref<Eigen::MatrixXcd> c) {
  const ZgemmRoutine zgemm = LapackLibrary().zgemm;
  if (zgemm == nullptr) return false;
  const lapack_int m = static_cast<lapack_int>(a.rows());
  const lapack_int n = static_cast<lapack_int>(b.cols());
  const lapack_int k = static_cast<lapack_int>(a.cols());
  const lapack_int lda = static_cast<lapack_int>(a.outerStride());
  const lapack_int ldb = static_cast<lapack_int>(b.outerStride());
  const lapack_int ldc = static_cast<lapack_int>(c.outerStride());
  const std::complex<double> one = 1.0;
  const std::complex<double> zero = 0.0;
  const char none = 'N';
  const LibraryCallGuard call;
  zgemm(&none, &none, &m, &n, &k, &one, a.data(), &lda, b.data(), &ldb, &zero, c.data(), &ldc, 1,
        1);
  return true;
}

}  // namespace taviron
