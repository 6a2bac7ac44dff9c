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

// The library's Hermitian rank-k update C := alpha A A^H + beta C ('N') or
// alpha A^H A + beta C ('C'), on the triangle of C that `uplo` names.
using ZherkRoutine = void (*)(const char* uplo, const char* trans, const lapack_int* n,
                              const lapack_int* k, const double* alpha,
                              const std::complex<double>* a, const lapack_int* lda,
                              const double* beta, std::complex<double>* c, const lapack_int* ldc,
                              size_t, size_t);

// The routines of the library; all null when it cannot be opened.
struct LapackRoutines {
  decltype(&LAPACK_zgesdd_base) zgesdd = nullptr;
  decltype(&LAPACK_zgesvd_base) zgesvd = nullptr;
  decltype(&LAPACK_zhetrd_base) zhetrd = nullptr;
  decltype(&LAPACK_zstedc_base) zstedc = nullptr;
  decltype(&LAPACK_zunmtr_base) zunmtr = nullptr;
  ZgemmRoutine zgemm = nullptr;
  ZherkRoutine zherk = nullptr;
};

// The routines, opened by the first call from any thread; every one of
// them runs in its calling thread. A process short of the memory that
// opening the library takes is refused (MemoryBudgetError) and tries again
// at its next call.
const LapackRoutines& LapackLibrary();

// The file name of the library, looked for where the loader looks for the
// module's own libraries.
const char* LapackLibraryFile();

// True for the first call after the library was found missing (the
// decompositions and products then take slower methods), false before and
// ever after: the program is told once.
bool TakeLapackMissingNotice();

// OpenBLAS takes a buffer of its own for a thread the first time that thread
// calls into it, and ends the process when it cannot have one. Every call
// into the library is made while a guard lives: a thread's first call goes
// ahead only when the process has room for that buffer (MemoryBudgetError
// otherwise), counted once for each first call under way at the same time
// so that two threads do not count the same room.
class LibraryCallGuard {
 public:
  LibraryCallGuard();
  ~LibraryCallGuard();
  LibraryCallGuard(const LibraryCallGuard&) = delete;
  LibraryCallGuard& operator=(const LibraryCallGuard&) = delete;

 private:
  bool counted_;
  int unwinding_;
};

}  // namespace taviron

#endif
