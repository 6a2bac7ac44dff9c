#include "simulator/lapack_library.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <Eigen/Dense>

#include "foundation/testing/forked_child.h"
#include "simulator/lapack_svd.h"
#include "simulator/testing/bounded_wait.h"

namespace taviron {

namespace {

// The calling thread's block of the library's thread-local storage, or
// nullptr while the thread has none.
void* LibraryStorageOfThisThread(void* library) {
  void* block = nullptr;
  return dlinfo(library, RTLD_DI_TLS_DATA, &block) == 0 ? block : nullptr;
}

// The C library allocates a thread's storage for the library at the
// thread's first use of it, and ends the process when it cannot: a thread's
// first guard has it allocated as it admits the call, right after it found
// room for it.
TEST(LibraryCallGuardTest, AThreadsFirstGuardAllocatesItsStorageForTheLibrary) {
  if (!OpenLapackLibrary()) GTEST_SKIP() << "the library is not installed";
  void* library = dlopen(LapackLibraryFile(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  void* before = &library;
  void* with_guard = nullptr;
  void* nested = nullptr;
  FinishedWithin("a thread's first guards to be admitted", [&] {
    before = LibraryStorageOfThisThread(library);
    const LibraryCallGuard call;
    with_guard = LibraryStorageOfThisThread(library);
    const LibraryCallGuard inner;  // the same thread's: admitted with the outer one
    nested = LibraryStorageOfThisThread(library);
  });
  dlclose(library);
  EXPECT_EQ(before, nullptr);
  EXPECT_NE(with_guard, nullptr);
  EXPECT_EQ(nested, with_guard);
}

// A product of order one through `zgemm`.
void MultiplyThrough(const LibraryRoutine<ZgemmFunction>& zgemm) {
  const char no = 'N';
  const LapackInt one = 1;
  const std::complex<double> unit = 1.0, nothing = 0.0;
  std::complex<double> c = 0.0;
  zgemm(&no, &no, &one, &one, &one, &unit, &unit, &one, &unit, &one, &nothing, &c, &one, 1, 1);
}

// A call through routines kept past their guard, or made on another thread
// than the guard's, holds no seat: the library could map a buffer without
// room, or a fork copy the call inside. It compiles (a reference cannot be
// held to its guard's life), and is refused every time it is made.
TEST(LibraryCallGuardTest, ACallOnAThreadWithoutAGuardIsRefused) {
  if (!OpenLapackLibrary()) GTEST_SKIP() << "the library is not installed";
  const LapackRoutines& kept = []() -> const LapackRoutines& {
    const LibraryCallGuard call;
    return call.routines();
  }();
  EXPECT_THROW(MultiplyThrough(kept.zgemm), std::logic_error);
  const auto& zgemm = []() -> const LibraryRoutine<ZgemmFunction>& {
    const LibraryCallGuard call;
    return call.routines().zgemm;
  }();
  EXPECT_THROW(MultiplyThrough(zgemm), std::logic_error);

  const LibraryCallGuard call;
  MultiplyThrough(call.routines().zgemm);
  EXPECT_THROW(FinishedWithin("a call on another thread than the guard's",
                              [&call] { MultiplyThrough(call.routines().zgemm); }),
               std::logic_error);
}

// A guard that an exception leaves gives its seat back: a fork's wait for
// the calls inside to leave (here the hold that a Python fork takes first,
// which waits as the fork handlers do, without making this test program
// fork with the library open) goes through after it.
TEST(LibraryCallGuardTest, AGuardLeftByAnExceptionGivesItsSeatBack) {
  const auto leave_by_exception = [] {
    const LibraryCallGuard call;
    throw std::runtime_error("the call failed");
  };
  EXPECT_THROW(FinishedWithin("a guard to be admitted", leave_by_exception), std::runtime_error);
  EXPECT_THROW(leave_by_exception(), std::runtime_error);
  FinishedWithin("a fork's wait after guards left by exceptions", [] {
    if (!HoldLibraryBackForFork()) AwaitLibraryForFork();
    LetLibraryInAfterFork();
  });
}

// A decomposition takes milliseconds, the library's opening a little more:
// the bound of each, on a busy machine, is far below a minute.
const std::chrono::seconds kDecompositionBound = HangGuard(std::chrono::seconds(15));

// A small singular value decomposition through the library, which opens it
// at its first call: whether it gives the matrix back.
bool DecomposesThroughTheLibrary() {
  const MatrixXcd m = MatrixXcd::Random(12, 8);
  MatrixXcd u, vt;
  std::vector<double> s;
  if (!LapackThinSvd(m, u, s, vt)) return false;
  const Eigen::VectorXcd values = Eigen::Map<const Eigen::VectorXd>(s.data(), 8).cast<std::complex<double>>();
  return (u * values.asDiagonal() * vt - m).norm() < 1e-12 * m.norm();
}

// A fork's hold, as Python's fork hook takes it, with a fork during it (or
// none: the fork failed), before the process's first opening of the library
// and again once it is open. The child decomposes; the parent lets the
// library in and decomposes on another thread. What failed, "" when
// nothing did; a decomposition that waits for ever in the parent ends the
// process naming it.
std::string HoldAndForkTwice(bool fork) {
  std::string failures;
  for (const std::string moment : {"before the first opening", "with the library open"}) {
    if (!HoldLibraryBackForFork()) failures += moment + ": the hold found something under way\n";
    const int child = !fork ? 0 : ExitStatusOfForkedChild([] {
      return DecomposesThroughTheLibrary() ? 0 : 1;
    }, kDecompositionBound);
    LetLibraryInAfterFork();
    if (!FinishedWithin("the parent's decomposition after a hold " + moment, kDecompositionBound,
                        &DecomposesThroughTheLibrary)) {
      failures += moment + ": the parent's decomposition failed\n";
    }
    if (child != 0) {
      failures += moment + ": the child ended with " + std::to_string(child) +
                  " (-1: it hung and was killed, or crashed)\n";
    }
  }
  return failures;
}

// Every later call into the library waits for ever where a hold outlives
// its fork: in the parent, when its end does not let openings or calls in;
// in the child, when it keeps its parent's hold on either. Each run starts
// in a process of its own, which re-executes the test program (a death
// test's way), so that no earlier test has opened the library.
TEST(LibraryForkHoldTest, ChildAndParentDecomposeAfterAForkDuringTheHold) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const bool fork : {false, true}) {
    EXPECT_EXIT(
        {
          const std::string failures = HoldAndForkTwice(fork);
          std::fputs(failures.c_str(), stderr);
          std::fflush(nullptr);
          std::_Exit(failures.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << (fork ? "a fork during the hold" : "a hold without a fork");
  }
}

// A guard made while the same thread holds one is admitted with it, also
// while a fork holds new calls back: had it taken a seat of its own, it
// would wait for the fork, which waits for its outer guard to leave.
TEST(LibraryCallGuardTest, ANestedGuardIsAdmittedWithItsOuterOneWhileAForkHoldsCallsBack) {
  if (!OpenLapackLibrary()) GTEST_SKIP() << "the library is not installed";
  std::atomic<bool> inside{false};
  std::atomic<bool> held{false};
  BoundedThreads caller("a call whose nested guard came after a fork's hold");
  caller.Start([&inside, &held] {
    const LibraryCallGuard outer;
    inside = true;
    while (!held) std::this_thread::yield();
    const LibraryCallGuard nested;
    MultiplyThrough(nested.routines().zgemm);
  });
  FinishedWithin("the outer guard to be admitted", kDecompositionBound, [&inside] {
    while (!inside) std::this_thread::yield();
  });
  EXPECT_FALSE(HoldLibraryBackForFork());  // the outer guard is inside
  held = true;
  FinishedWithin("the fork's wait for the call with a nested guard", kDecompositionBound,
                 &AwaitLibraryForFork);
  LetLibraryInAfterFork();
  caller.Join();
}

}  // namespace

}  // namespace taviron
