// Calls into the linear algebra library that hold no seat, each planted on
// a line marked "plant <n>": compiled once with TAVIRON_PLANT=<n> for each,
// every one must fail to compile on its own line, and compiled without a
// plant, the way in through a LibraryCallGuard must compile
// (LibraryCallGuardTest.ACallWithoutASeatDoesNotCompile,
// cmake/TavironCompileFail.cmake). Never part of a build. Routines kept by
// reference past their guard compile, and fail when called
// (LibraryCallGuardTest.ACallOnAThreadWithoutAGuardIsRefused).

#include <complex>

#include "simulator/lapack_library.h"

namespace taviron {

namespace {

// A product of order one.
void Multiply(const LapackRoutines& library) {
  const char no = 'N';
  const LapackInt one = 1;
  const std::complex<double> unit = 1.0, nothing = 0.0;
  std::complex<double> c = 0.0;
  library.zgemm(&no, &no, &one, &one, &one, &unit, &unit, &one, &unit, &one, &nothing, &c, &one, 1, 1);
}

}  // namespace

void CallTheLibrary() {
#if !defined(TAVIRON_PLANT)
  const LibraryCallGuard call;
  Multiply(call.routines());
#elif TAVIRON_PLANT == 1
  const LapackRoutines routines;  // plant 1: routines of one's own
  Multiply(routines);
#elif TAVIRON_PLANT == 2
  Multiply(LapackRoutines::process_);  // plant 2: the process's routines, taken directly
#elif TAVIRON_PLANT == 3
  const LapackRoutines& kept = LibraryCallGuard().routines();  // plant 3: a seat left at once
  Multiply(kept);
#elif TAVIRON_PLANT == 4
  const auto zgemm = [] {
    const LibraryCallGuard call;
    return call.routines().zgemm;  // plant 4: a routine copied out, called once the seat is left
  }();
  static_cast<void>(zgemm);
#elif TAVIRON_PLANT == 5
  LapackInt info = 0;
  const char job = 'N';
  LAPACK_zgesdd(&job, nullptr, nullptr, nullptr, nullptr, nullptr,  // plant 5: a routine called by name
                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &info);
#endif
}

}  // namespace taviron
