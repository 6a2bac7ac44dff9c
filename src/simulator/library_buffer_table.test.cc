#include "simulator/library_buffer_table.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <chrono>
#include <complex>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "simulator/lapack_library.h"

namespace taviron {

namespace {

// The library the module opened, as a handle of its own (let go as it goes).
struct OpenedLibrary {
  OpenedLibrary() {
    if (OpenLapackLibrary()) handle = dlopen(LapackLibraryFile(), RTLD_NOW | RTLD_NOLOAD);
  }
  ~OpenedLibrary() {
    if (handle != nullptr) dlclose(handle);
  }
  void* handle = nullptr;
};

// A product of order n, through a seat.
void Product(int n) {
  const std::vector<std::complex<double>> a(static_cast<size_t>(n) * n, 1.0);
  std::vector<std::complex<double>> c(a.size());
  const std::complex<double> one = 1.0, zero = 0.0;
  const char no = 'N';
  const LibraryCallGuard call;
  call.routines().zgemm(&no, &no, &n, &n, &n, &one, a.data(), &n, a.data(), &n, &zero, c.data(), &n,
                        1, 1);
}

// Products of order 400 (some tens of milliseconds each) on `calls` threads
// started together.
void ProductsAtOnce(int calls) {
  std::mutex mutex;
  std::condition_variable go;
  bool started = false;
  std::vector<std::thread> threads;
  for (int i = 0; i < calls; ++i) {
    threads.emplace_back([&] {
      {
        std::unique_lock<std::mutex> lock(mutex);
        go.wait(lock, [&] { return started; });
      }
      Product(400);
    });
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    started = true;
  }
  go.notify_all();
  for (std::thread& thread : threads) thread.join();
}

TEST(LibraryBufferTableTest, CountsTheBuffersTheLibraryMapsWhenMoreCallsHoldOneAtOnce) {
  OpenedLibrary library;
  if (library.handle == nullptr) GTEST_SKIP() << "the library is not installed";
  const LibraryBufferTable table = LibraryBufferTable::Find(library.handle);
  ASSERT_TRUE(table.found());
  const int before = table.Mapped();
  EXPECT_GE(before, 1);  // the one it takes as it starts
  Product(64);           // one call at a time maps at most one more
  const int one_at_a_time = table.Mapped();
  EXPECT_LE(one_at_a_time, std::max(before, 2));
  EXPECT_GE(one_at_a_time, before);
  // As many products at once as there are buffers, of which the library
  // keeps at least one for itself: once they all hold a buffer at the same
  // moment, the library maps more. They start together; on a busy machine
  // that may take a few tries. The same number at once again maps none.
  const int calls = one_at_a_time;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int mapped = one_at_a_time;
  while (mapped == one_at_a_time && std::chrono::steady_clock::now() < limit) {
    ProductsAtOnce(calls);
    mapped = table.Mapped();
  }
  EXPECT_GT(mapped, one_at_a_time);
  for (int round = 0; round < 3; ++round) ProductsAtOnce(calls);
  EXPECT_EQ(table.Mapped(), mapped);
}

TEST(LibraryBufferTableTest, FindsNoTableInALibraryWithout) {
  EXPECT_FALSE(LibraryBufferTable::Find(nullptr).found());
  void* program = dlopen(nullptr, RTLD_NOW);
  EXPECT_FALSE(LibraryBufferTable::Find(program).found());
  dlclose(program);
  void* c_library = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(c_library, nullptr);
  EXPECT_FALSE(LibraryBufferTable::Find(c_library).found());
  dlclose(c_library);
  EXPECT_EQ(LibraryBufferTable().Mapped(), 0);
}

}  // namespace

}  // namespace taviron
