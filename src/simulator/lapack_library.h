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

#include "simulator/library_seats.h"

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

// What the library still needs before a run can call it: its opening,
// while it is not open, and a first buffer, while it has none. A run keeps
// that much room free when it starts threads of its own.
double LibraryRoomStillNeeded();

// What a thread's first call into the library maps: the C library's
// storage for the library's thread-local variables, with a margin.
double LibraryThreadStorageRoom();

// Every call into the library is made while a guard lives. The library
// (built without its per-thread allocator) keeps one table of buffers for
// all threads and maps a new one when more of its routines hold one at once
// than ever before; it ends the process when that mapping, or a thread's
// storage for its thread-local variables, cannot be had. The guards admit
// the calls (library_seats.h): at once while the table has a free buffer
// for each call inside, else only with room for every buffer the library
// could then map, waiting for another call to leave otherwise;
// MemoryBudgetError when there is nobody to wait for, or no room for a
// thread's first call. A guard made while the same thread holds one already
// is admitted with it: a thread makes one call at a time.
class LibraryCallGuard {
 public:
  LibraryCallGuard();
  ~LibraryCallGuard();
  LibraryCallGuard(const LibraryCallGuard&) = delete;
  LibraryCallGuard& operator=(const LibraryCallGuard&) = delete;

 private:
  const bool outermost_;
  const int unwinding_;
  LibrarySeats::Ticket ticket_;
};

}  // namespace taviron

#endif
