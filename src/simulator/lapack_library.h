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
using ZgemmFunction = void(const char* transa, const char* transb, const lapack_int* m,
                           const lapack_int* n, const lapack_int* k,
                           const std::complex<double>* alpha, const std::complex<double>* a,
                           const lapack_int* lda, const std::complex<double>* b,
                           const lapack_int* ldb, const std::complex<double>* beta,
                           std::complex<double>* c, const lapack_int* ldc, size_t, size_t);

// The library's Hermitian rank-k update C := alpha A A^H + beta C ('N') or
// alpha A^H A + beta C ('C'), on the triangle of C that `uplo` names.
using ZherkFunction = void(const char* uplo, const char* trans, const lapack_int* n,
                           const lapack_int* k, const double* alpha,
                           const std::complex<double>* a, const lapack_int* lda,
                           const double* beta, std::complex<double>* c, const lapack_int* ldc,
                           size_t, size_t);

class LapackRoutines;

// One routine of the library: called in place, never copied out of the
// routines that a LibraryCallGuard hands out, so that no call of it can be
// made once the guard is gone.
template <typename Function>
class LibraryRoutine {
 public:
  LibraryRoutine(const LibraryRoutine&) = delete;
  LibraryRoutine& operator=(const LibraryRoutine&) = delete;

  template <typename... Arguments>
  void operator()(Arguments... arguments) const {
    function_(arguments...);
  }

 private:
  friend class LapackRoutines;
  explicit LibraryRoutine(void* address) : function_(reinterpret_cast<Function*>(address)) {}

  Function* const function_;
};

// The routines of the library, all null when it cannot be opened. Nothing
// but a LibraryCallGuard hands them out, and only to an lvalue guard, for
// the calls made while it lives: a call into the library that holds no
// seat (library_seats.h) does not compile
// (LibraryCallGuardTest.ACallWithoutASeatDoesNotCompile, whose planted
// calls are in lapack_library.compile_fail.cc).
class LapackRoutines {
 public:
  LapackRoutines(const LapackRoutines&) = delete;
  LapackRoutines& operator=(const LapackRoutines&) = delete;

  const LibraryRoutine<decltype(LAPACK_zgesdd_base)> zgesdd;
  const LibraryRoutine<decltype(LAPACK_zgesvd_base)> zgesvd;
  const LibraryRoutine<decltype(LAPACK_zhetrd_base)> zhetrd;
  const LibraryRoutine<decltype(LAPACK_zstedc_base)> zstedc;
  const LibraryRoutine<decltype(LAPACK_zunmtr_base)> zunmtr;
  const LibraryRoutine<ZgemmFunction> zgemm;
  const LibraryRoutine<ZherkFunction> zherk;

 private:
  friend class LibraryCallGuard;
  friend bool OpenLapackLibrary();

  // The routines of the library that `handle` (from dlopen) opened, each
  // null where the library lacks it; all null for a null handle.
  explicit LapackRoutines(void* handle);
  // Whether every routine was found.
  bool complete() const;
  // The routines of the process, opened by the first call from any thread.
  static const LapackRoutines& Opened();

  const LibraryRoutine<void(int)> set_num_threads_;
  void* const handle_;
};

// Opens the library at the first call from any thread; true when its
// routines can then be called (through a LibraryCallGuard), false when it
// is missing. Each routine runs in its calling thread. A process short of
// the memory that opening the library takes is refused (MemoryBudgetError)
// and tries again at its next call.
bool OpenLapackLibrary();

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
// is admitted with it: a thread makes one call at a time. The guard opens
// the library first (OpenLapackLibrary), and hands out its routines for the
// calls made while it lives.
class LibraryCallGuard {
 public:
  LibraryCallGuard();
  ~LibraryCallGuard();
  LibraryCallGuard(const LibraryCallGuard&) = delete;
  LibraryCallGuard& operator=(const LibraryCallGuard&) = delete;

  // The library's routines (null where OpenLapackLibrary() is false), for
  // calls made while this guard lives; a temporary guard hands out none.
  const LapackRoutines& routines() const& { return routines_; }
  const LapackRoutines& routines() const&& = delete;

 private:
  const LapackRoutines& routines_;
  const bool outermost_;
  const int unwinding_;
  LibrarySeats::Ticket ticket_;
};

}  // namespace taviron

#endif
