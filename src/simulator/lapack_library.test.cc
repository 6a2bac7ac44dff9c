#include "simulator/lapack_library.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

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

}  // namespace

}  // namespace taviron
