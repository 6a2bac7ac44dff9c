#ifndef TAVIRON_SIMULATOR_LAPACK_LIBRARY_H
#define TAVIRON_SIMULATOR_LAPACK_LIBRARY_H

#include <complex>
#include <cstddef>
#include <cstdint>

#include "simulator/library_seats.h"

namespace taviron {

// The routines of OpenBLAS's LAPACK and BLAS that the decompositions and
// products call, declared here so that no caller sees the library's own
// declarations: a call by name (LAPACK_zgesdd(...)) does not compile
// outside lapack_library.cc, the one file that includes lapack.h, which
// holds the LAPACK routines below to that header's declarations at compile
// time (tools/check_layers.sh keeps the library's headers out of every
// other file). Fortran calling convention: every argument by address, the
// lengths of the option strings last.
using LapackInt = std::int32_t;
using LapackComplex = std::complex<double>;

// The singular value decomposition by divide and conquer.
using ZgesddFunction = void(const char* jobz, const LapackInt* m, const LapackInt* n,
                            LapackComplex* a, const LapackInt* lda, double* s, LapackComplex* u,
                            const LapackInt* ldu, LapackComplex* vt, const LapackInt* ldvt,
                            LapackComplex* work, const LapackInt* lwork, double* rwork,
                            LapackInt* iwork, LapackInt* info, size_t);
// The singular value decomposition by QR iteration.
using ZgesvdFunction = void(const char* jobu, const char* jobvt, const LapackInt* m,
                            const LapackInt* n, LapackComplex* a, const LapackInt* lda, double* s,
                            LapackComplex* u, const LapackInt* ldu, LapackComplex* vt,
                            const LapackInt* ldvt, LapackComplex* work, const LapackInt* lwork,
                            double* rwork, LapackInt* info, size_t, size_t);
// The reduction of a Hermitian matrix to tridiagonal form.
using ZhetrdFunction = void(const char* uplo, const LapackInt* n, LapackComplex* a,
                            const LapackInt* lda, double* d, double* e, LapackComplex* tau,
                            LapackComplex* work, const LapackInt* lwork, LapackInt* info, size_t);
// The eigendecomposition of a tridiagonal matrix by divide and conquer.
using ZstedcFunction = void(const char* compz, const LapackInt* n, double* d, double* e,
                            LapackComplex* z, const LapackInt* ldz, LapackComplex* work,
                            const LapackInt* lwork, double* rwork, const LapackInt* lrwork,
                            LapackInt* iwork, const LapackInt* liwork, LapackInt* info, size_t);
// The reflectors of zhetrd applied to a matrix.
using ZunmtrFunction = void(const char* side, const char* uplo, const char* trans,
                            const LapackInt* m, const LapackInt* n, const LapackComplex* a,
                            const LapackInt* lda, const LapackComplex* tau, LapackComplex* c,
                            const LapackInt* ldc, LapackComplex* work, const LapackInt* lwork,
                            LapackInt* info, size_t, size_t, size_t);
// The complex matrix product C := alpha op(A) op(B) + beta C.
using ZgemmFunction = void(const char* transa, const char* transb, const LapackInt* m,
                           const LapackInt* n, const LapackInt* k, const LapackComplex* alpha,
                           const LapackComplex* a, const LapackInt* lda, const LapackComplex* b,
                           const LapackInt* ldb, const LapackComplex* beta, LapackComplex* c,
                           const LapackInt* ldc, size_t, size_t);
// The Hermitian rank-k update C := alpha A A^H + beta C ('N') or
// alpha A^H A + beta C ('C'), on the triangle of C that `uplo` names.
using ZherkFunction = void(const char* uplo, const char* trans, const LapackInt* n,
                           const LapackInt* k, const double* alpha, const LapackComplex* a,
                           const LapackInt* lda, const double* beta, LapackComplex* c,
                           const LapackInt* ldc, size_t, size_t);

class LapackRoutines;
struct LapackRoutinesAccess;

// Throws std::logic_error unless the calling thread holds a
// LibraryCallGuard: every routine call checks it, so that a call through
// routines kept past their guard, or made on another thread than the
// guard's, is refused every time (LibraryCallGuardTest).
void RequireSeatOfCallingThread();

// One routine of the library: called in place, never copied out of the
// routines that a LibraryCallGuard hands out, and only on a thread that
// holds a guard.
template <typename Function>
class LibraryRoutine {
 public:
  LibraryRoutine(const LibraryRoutine&) = delete;
  LibraryRoutine& operator=(const LibraryRoutine&) = delete;

  template <typename... Arguments>
  void operator()(Arguments... arguments) const {
    RequireSeatOfCallingThread();
    function_(arguments...);
  }

 private:
  friend class LapackRoutines;
  friend struct LapackRoutinesAccess;
  constexpr LibraryRoutine() = default;

  Function* function_ = nullptr;
};

// The routines of the library, set as it is opened. Nothing but a
// LibraryCallGuard hands them out, and only to an lvalue guard, for the
// calls made while it lives: a call into the library that holds no seat
// (library_seats.h) does not compile
// (LibraryCallGuardTest.ACallWithoutASeatDoesNotCompile, whose planted
// calls are in lapack_library.compile_fail.cc), and one made through
// routines kept past their guard, or on another thread than the guard's,
// is refused (RequireSeatOfCallingThread).
class LapackRoutines {
 public:
  LapackRoutines(const LapackRoutines&) = delete;
  LapackRoutines& operator=(const LapackRoutines&) = delete;

  LibraryRoutine<ZgesddFunction> zgesdd;
  LibraryRoutine<ZgesvdFunction> zgesvd;
  LibraryRoutine<ZhetrdFunction> zhetrd;
  LibraryRoutine<ZstedcFunction> zstedc;
  LibraryRoutine<ZunmtrFunction> zunmtr;
  LibraryRoutine<ZgemmFunction> zgemm;
  LibraryRoutine<ZherkFunction> zherk;

 private:
  friend class LibraryCallGuard;
  friend struct LapackRoutinesAccess;
  constexpr LapackRoutines() = default;

  // The routines of the process: null until the library is set up
  // (library_opening.h), which sets them before anyone can call them.
  static LapackRoutines process_;

  LibraryRoutine<void(int)> set_num_threads_;
};

// Opens the library at the first call from any thread; true when its
// routines can then be called (through a LibraryCallGuard), false when it
// is missing (or, in a child whose fork caught its loading, cut off:
// library_opening.h). Each routine runs in its calling thread. A process
// short of the memory that opening the library takes is refused
// (MemoryBudgetError) and tries again at its next call.
bool OpenLapackLibrary();

// Before a fork, from a step that may wait without blocking others (a hook
// of Python's fork): holds new openings of the library and new calls into it
// back, and says whether no opening and no call is under way. When one is,
// the fork waits with AwaitLibraryForFork until none is (the hook lets the
// interpreter lock go only then), so that the child receives the library
// opened or not and no call inside it. LetLibraryInAfterFork ends the hold
// in the process that forked (also when the fork failed); a child starts
// without it. The fork handlers wait for the calls again, which they then
// find gone; a fork that skips this step (one made from native code) leaves
// the wait for the calls to the fork handlers, which hold the interpreter
// lock meanwhile, and the opening to library_opening.h's rules.
[[nodiscard]] bool HoldLibraryBackForFork();
void AwaitLibraryForFork();
void LetLibraryInAfterFork();

// Names the threads that HoldLibraryBackForFork lets through: a thread for
// which `needed_by_forker` is true holds what the forking thread takes back
// before it forks (the interpreter lock, on a thread in a call from Python),
// so holding its openings and calls back would leave both threads waiting
// for ever; the hold waits for them as for any under way. Set once, when
// the module is imported; until then no thread is let through.
void LetThroughForkHolds(bool (*needed_by_forker)());

// The file name of the library, looked for where the loader looks for the
// module's own libraries.
const char* LapackLibraryFile();

// True for the first call after the library was found missing, or cut off
// in a child (the decompositions and products then take slower methods),
// false before and ever after: the program is told once.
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
  const LapackRoutines& routines() const& { return LapackRoutines::process_; }
  const LapackRoutines& routines() const&& = delete;

 private:
  const bool outermost_;
  const int unwinding_;
  LibrarySeats::Ticket ticket_;
};

}  // namespace taviron

#endif
