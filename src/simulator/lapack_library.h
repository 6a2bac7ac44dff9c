#ifndef TAVIRON_SIMULATOR_LAPACK_LIBRARY_H
#define TAVIRON_SIMULATOR_LAPACK_LIBRARY_H

#include <complex>
#include <cstddef>

// OpenBLAS's LAPACK, whose symbols carry the prefix scipy_. Only the
// declarations are used: the library is opened when the first
// decomposition or product needs it.
#define lapack_complex_float std::complex<float>
#define lapack_complex_double std::complex<double>
#define LAPACK_GLOBAL(lcname, UCNAME) scipy_##lcname##_
#include <lapack.h>

namespace taviron {

// The library's complex matrix product C := alpha op(A) op(B) + beta C
// (Fortran calling convention, the lengths of the two option strings last).
using ZgemmRoutine = void (*)(const char* transa, const char* transb, const lapack_int* m,
                              const lapack_int* n, const lapack_int* k,
                              const std::complex<double>* alpha, const std::complex<double>* a,
                              const lapack_int* lda, const std::complex<double>* b,
                              const lapack_int* ldb, const std::complex<double>* beta,
                              std::complex<double>* c, const lapack_int* ldc, size_t, size_t);

// The routines of the library; all null when it cannot be opened.
struct LapackRoutines {
  decltype(&LAPACK_zgesdd_base) zgesdd = nullptr;
  decltype(&LAPACK_zgesvd_base) zgesvd = nullptr;
  decltype(&LAPACK_zgeqrf) zgeqrf = nullptr;
  decltype(&LAPACK_zunmqr_base) zunmqr = nullptr;
  ZgemmRoutine zgemm = nullptr;
};

// The routines, opened by the first call from any thread; every one of
// them runs in its calling thread.
const LapackRoutines& LapackLibrary();

}  // namespace taviron

#endif
