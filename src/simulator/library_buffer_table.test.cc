#include "simulator/library_buffer_table.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <complex>
#include <condition_variable>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/testing/hang_guard.h"
#include "simulator/lapack_library.h"
#include "simulator/testing/bounded_wait.h"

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
  BoundedThreads threads("products on " + std::to_string(calls) + " threads at once");
  for (int i = 0; i < calls; ++i) {
    threads.Start([&] {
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
  threads.Join();
}

// The configuration text of the installed library, as Find reads it.
std::string ConfigurationText(void* handle) {
  const auto config =
      reinterpret_cast<const char* (*)()>(dlsym(handle, kOpenBlasBufferLayout.config_function));
  return config == nullptr ? "(no configuration text)" : config();
}

// As many products at once as the table has buffers, of which the library
// keeps at least one for itself, until they all hold a buffer at the same
// moment and the library maps one more; they start together, and on a busy
// machine that may take a few tries. Returns how many buffers the table has
// then.
int MapOneMore(const LibraryBufferTable& table) {
  const int before = table.Mapped();
  const auto limit = std::chrono::steady_clock::now() + HangGuard(std::chrono::seconds(60));
  int mapped = before;
  while (mapped == before && std::chrono::steady_clock::now() < limit) {
    ProductsAtOnce(before);
    mapped = table.Mapped();
  }
  return mapped;
}

TEST(LibraryBufferTableTest, CountsTheBuffersTheLibraryMapsWhenMoreCallsHoldOneAtOnce) {
  OpenedLibrary library;
  if (library.handle == nullptr) GTEST_SKIP() << "the library is not installed";
  const LibraryBufferTable table = LibraryBufferTable::Find(library.handle);
  // A version outside the layout's verified range fails here: verify the
  // layout on it (this suite), then raise kOpenBlasBufferLayout's range with
  // the dependency's bound in pyproject.toml.
  ASSERT_TRUE(table.found()) << ConfigurationText(library.handle)
                             << ": no table of the layout verified on OpenBLAS 0.3.34";
  const int before = table.Mapped();
  EXPECT_GE(before, 1);  // the one it takes as it starts
  Product(64);           // one call at a time maps at most one more
  const int one_at_a_time = table.Mapped();
  EXPECT_LE(one_at_a_time, std::max(before, 2));
  EXPECT_GE(one_at_a_time, before);
  const int mapped = MapOneMore(table);
  EXPECT_GT(mapped, one_at_a_time);
  // The same number at once again maps none.
  for (int round = 0; round < 3; ++round) ProductsAtOnce(one_at_a_time);
  EXPECT_EQ(table.Mapped(), mapped);
}

// An anonymous mapping of the process: where it starts and ends, and
// whether it may be written.
struct Mapping {
  uintptr_t start;
  uintptr_t end;
  bool anonymous_writable;
};

// The process's mappings in address order, neighbouring anonymous writable
// ones joined (the kernel keeps them apart only when their flags differ).
std::vector<Mapping> ProcessMappings() {
  std::vector<Mapping> mappings;
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    std::string range, permissions, offset, device, inode, path;
    fields >> range >> permissions >> offset >> device >> inode >> path;
    const size_t dash = range.find('-');
    const Mapping mapping{std::stoull(range.substr(0, dash), nullptr, 16),
                          std::stoull(range.substr(dash + 1), nullptr, 16),
                          permissions.rfind("rw", 0) == 0 && inode == "0" && path.empty()};
    if (!mappings.empty() && mappings.back().anonymous_writable && mapping.anonymous_writable &&
        mappings.back().end == mapping.start) {
      mappings.back().end = mapping.end;
    } else {
      mappings.push_back(mapping);
    }
  }
  return mappings;
}

// Each buffer in the table is mapped whole, the layout's buffer_bytes from
// its address, which the seats count for every buffer the library may map:
// the stretch of anonymous writable mapping from a buffer's address up to
// the next buffer or the end of the stretch is at least that long, and the
// shortest is that long (a neighbour mapped above a buffer may lengthen its
// stretch, never shorten it).
TEST(LibraryBufferTableTest, EachBufferIsOneMappingOfTheLayoutsSize) {
  OpenedLibrary library;
  if (library.handle == nullptr) GTEST_SKIP() << "the library is not installed";
  const LibraryBufferTable table = LibraryBufferTable::Find(library.handle);
  ASSERT_TRUE(table.found());
  Product(64);
  ASSERT_GT(MapOneMore(table), 1);
  std::vector<uintptr_t> buffers;
  for (int slot = 0; slot < table.Mapped(); ++slot) buffers.push_back(table.Buffer(slot));
  std::sort(buffers.begin(), buffers.end());
  const std::vector<Mapping> mappings = ProcessMappings();
  uintptr_t shortest = std::numeric_limits<uintptr_t>::max();
  for (size_t i = 0; i < buffers.size(); ++i) {
    const uintptr_t buffer = buffers[i];
    const auto holder = std::find_if(mappings.begin(), mappings.end(), [buffer](const Mapping& m) {
      return m.start <= buffer && buffer < m.end;
    });
    ASSERT_NE(holder, mappings.end()) << "no mapping holds the buffer at " << buffer;
    EXPECT_TRUE(holder->anonymous_writable) << buffer;
    const uintptr_t end = i + 1 < buffers.size() ? std::min(holder->end, buffers[i + 1]) : holder->end;
    EXPECT_GE(end - buffer, kOpenBlasBufferLayout.buffer_bytes) << "the buffer at " << buffer;
    shortest = std::min(shortest, end - buffer);
  }
  EXPECT_EQ(shortest, kOpenBlasBufferLayout.buffer_bytes)
      << "the library maps buffers of " << shortest << " bytes";
}

// The layout is trusted only on the versions it was verified on, read from
// the library's configuration text, which also gives the table's length.
TEST(LibraryBufferTableTest, TrustsTheLayoutOnlyOnTheVersionsItWasVerifiedOn) {
  const struct {
    const char* config;
    int slots;
  } cases[] = {
      {"OpenBLAS 0.3.34.481.3 DYNAMIC_ARCH NO_AFFINITY SkylakeX MAX_THREADS=64", 128},
      {"OpenBLAS 0.3.34 MAX_THREADS=64 DYNAMIC_ARCH", 128},
      {"OpenBLAS 0.3.34 MAX_THREADS=8", 50},  // at least 50 slots
      {"OpenBLAS 0.3.33.201.0 DYNAMIC_ARCH MAX_THREADS=64", 0},
      {"OpenBLAS 0.3.35 DYNAMIC_ARCH MAX_THREADS=64", 0},
      {"OpenBLAS 0.4.34 MAX_THREADS=64", 0},
      {"OpenBLAS 0.3.3 MAX_THREADS=64", 0},
      {"OpenBLAS 0.3.340 MAX_THREADS=64", 0},
      {"OpenBLAS 0.3.34a MAX_THREADS=64", 0},
      {"OpenBLAS 0.3 MAX_THREADS=64", 0},
      {"OpenBLAS 0.3.34 DYNAMIC_ARCH", 0},  // the table's length unsaid
      {"OpenBLAS 0.3.34 MAX_THREADS=", 0},
      {"OpenBLAS 0.3.34 MAX_THREADS=64x", 0},
      {"0.3.34 MAX_THREADS=64", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LibraryBufferTable::VerifiedSlots(c.config, kOpenBlasBufferLayout), c.slots) << c.config;
  }
}

// A layout other than the library's, or one not verified on the installed
// version, leaves the table unused: every call then counts as one that may
// make the library map.
TEST(LibraryBufferTableTest, AWrongLayoutOrAnUnverifiedVersionLeavesTheTableUnused) {
  OpenedLibrary library;
  if (library.handle == nullptr) GTEST_SKIP() << "the library is not installed";
  ASSERT_TRUE(LibraryBufferTable::Find(library.handle, kOpenBlasBufferLayout).found());
  const auto with = [](auto change) {
    LibraryBufferLayout layout = kOpenBlasBufferLayout;
    change(layout);
    return layout;
  };
  const struct {
    const char* fault;
    LibraryBufferLayout layout;
  } cases[] = {
      {"the address at the lock word", with([](auto& l) { l.address_offset = 0; })},
      {"the address at the in-use flag", with([](auto& l) { l.address_offset = 16; })},
      {"the address in the padding", with([](auto& l) { l.address_offset = 56; })},
      {"slots of 32 bytes", with([](auto& l) { l.slot_bytes = 32; })},
      {"slots of 128 bytes", with([](auto& l) { l.slot_bytes = 128; })},
      {"one slot per thread", with([](auto& l) { l.slots_per_thread = 1; })},
      {"another array", with([](auto& l) { l.table_name = "release_info"; })},
      {"no configuration text", with([](auto& l) { l.config_function = "scipy_openblas_no_config"; })},
      {"verified up to 0.3.33", with([](auto& l) { l.first_verified = l.last_verified = {0, 3, 33}; })},
      {"verified from 0.3.35", with([](auto& l) { l.first_verified = l.last_verified = {0, 3, 35}; })},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(LibraryBufferTable::Find(library.handle, c.layout).found()) << c.fault;
  }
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
