#include "simulator/lapack_library.h"

#include <dlfcn.h>
#include <link.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cstddef>
#include <exception>
#include <string>
#include <vector>

#include "foundation/memory_budget.h"
#include "foundation/never_destroyed.h"
#include "simulator/library_buffer_table.h"

namespace taviron {

extern "C" void scipy_openblas_set_num_threads(int num_threads);

// The entry of the C library that gives the calling thread its block of a
// module's thread-local storage, allocating it at the thread's first use
// (the ABI's, which code compiled for the general dynamic model calls).
struct ThreadStorageIndex {
  unsigned long module;
  unsigned long offset;
};
extern "C" void* __tls_get_addr(ThreadStorageIndex* index);

namespace {

// What the guards read of the opened library: its table of buffers, and
// the number of its block of thread-local storage (0: it has none).
struct LibraryInternals {
  LibraryBufferTable table;
  size_t storage_module = 0;
};

#define TAVIRON_SYMBOL_TEXT(name) TAVIRON_SYMBOL_TEXT_OF(name)
#define TAVIRON_SYMBOL_TEXT_OF(name) #name

// Opens `file` from the directories in which the loader looks for the
// libraries of the object that holds this code (its run path first). A
// plain dlopen searches the run path of its caller, which is not this
// object when a sanitizer's run time stands in for dlopen.
void* OpenFromOwnSearchPath(const char* file) {
  Dl_info info;
  link_map* self_map = nullptr;
  if (dladdr1(reinterpret_cast<void*>(&OpenFromOwnSearchPath), &info,
              reinterpret_cast<void**>(&self_map), RTLD_DL_LINKMAP) == 0 ||
      self_map == nullptr) {
    return nullptr;
  }
  // The program itself has an empty name in the loader's list.
  void* self = self_map->l_name[0] == '\0' ? dlopen(nullptr, RTLD_NOW)
                                            : dlopen(self_map->l_name, RTLD_NOW | RTLD_NOLOAD);
  if (self == nullptr) return nullptr;
  void* library = nullptr;
  Dl_serinfo size;
  if (dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0) {
    std::vector<std::max_align_t> storage((size.dls_size + sizeof(std::max_align_t) - 1) /
                                          sizeof(std::max_align_t));
    Dl_serinfo* paths = reinterpret_cast<Dl_serinfo*>(storage.data());
    if (dlinfo(self, RTLD_DI_SERINFOSIZE, paths) == 0 && dlinfo(self, RTLD_DI_SERINFO, paths) == 0) {
      for (unsigned i = 0; i < paths->dls_cnt && library == nullptr; ++i) {
        const std::string path = std::string(paths->dls_serpath[i].dls_name) + "/" + file;
        library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      }
    }
  }
  dlclose(self);
  return library;
}

// Opens the library. OpenBLAS starts a pool of threads when it is loaded,
// one for each further processor that the loading thread may run on, and
// those threads spin a while before they sleep. The decompositions here are
// small and many, and each job already runs on a thread of its own, so they
// run in the calling thread: the library is loaded while this thread is
// kept to one processor (its own set of processors is given back right
// after), which leaves OpenBLAS without a pool. The library is found beside
// the module through the module's run path (cmake/TavironLapack.cmake).
// Returns its handle, or null when it cannot be found.
void* LoadLibrary() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  bool narrowed = false;
  if (pthread_getaffinity_np(pthread_self(), sizeof allowed, &allowed) == 0) {
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (!CPU_ISSET(cpu, &allowed)) continue;
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(cpu, &one);
      narrowed = pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0;
      break;
    }
  }
  void* library = dlopen(TAVIRON_OPENBLAS_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) library = OpenFromOwnSearchPath(TAVIRON_OPENBLAS_LIBRARY);
  if (narrowed) pthread_setaffinity_np(pthread_self(), sizeof allowed, &allowed);
  return library;
}

// The address of `symbol` in the library, or null (also without a library).
void* Symbol(void* library, const char* symbol) {
  return library == nullptr ? nullptr : dlsym(library, symbol);
}

// Whether the program is to be told that the library is missing: not yet
// known, to be told, told.
enum class MissingNotice { kNone, kPending, kTaken };
std::atomic<MissingNotice> missing_notice{MissingNotice::kNone};

// What opening the library maps, with a margin: its code (24 MB) and the
// first buffer of its table (32 MB), which it takes as it starts and keeps:
// the first call maps another.
constexpr double kLibraryOpening = 128.0 * 1024 * 1024;

// A new buffer of the library's table, mapped whole (the layout's size,
// library_buffer_table.h, which LibraryBufferTableTest measures). A decision
// to let the library map buffers keeps 32 MB more free, for what other
// threads map before the library does.
constexpr double kLibraryBuffer = static_cast<double>(kOpenBlasBufferLayout.buffer_bytes);
constexpr double kLibraryBufferMargin = 32.0 * 1024 * 1024;

// A thread's storage for the library's thread-local variables (144 KB),
// with a margin.
constexpr double kLibraryThreadStorage = 1024.0 * 1024;

// Whether the library was opened: not yet (never tried, or refused for
// lack of room), open, or missing (nothing left to open).
enum class Opening { kNotYet, kOpen, kMissing };
std::atomic<Opening> opening{Opening::kNotYet};

// Read once the library is open. Without its table of buffers every call
// counts as one that may make the library map a buffer.
LibraryInternals library_internals;

// Allocates the calling thread's block of the library's thread-local
// storage now, where the library would at its first use of it; false when
// the library has none.
bool ClaimLibraryThreadStorage() {
  if (library_internals.storage_module == 0) return false;
  ThreadStorageIndex index{library_internals.storage_module, 0};
  __tls_get_addr(&index);
  return true;
}

// The seats of the library's calls; made by the first guard, once the
// library is open, so that the buffers it mapped as it started are its own.
// Only a mapping can fail for lack of room, and only under the address-space
// limit: the room is read there alone, which costs a system call without one.
LibrarySeats& Seats() {
  static NeverDestroyed<LibrarySeats> seats(
      LibrarySeats::Sizes{kLibraryBuffer, kLibraryBufferMargin, kLibraryThreadStorage},
      &AddressSpaceBudget, [] { return library_internals.table.Mapped(); },
      &ClaimLibraryThreadStorage);
  return seats.get();
}

// Loads the library when the memory budget has room for it, refusing
// (MemoryBudgetError) otherwise. A library that could not be mapped, since
// other threads took the room meanwhile, is refused as it would have been a
// moment before, and tried again later; only one that cannot be found is
// missing (a null handle).
void* LoadLibraryWithinBudget() {
  RequireWithinBudget("Opening the linear algebra library", kLibraryOpening);
  void* library = LoadLibrary();
  if (library == nullptr) RequireWithinBudget("Opening the linear algebra library", kLibraryOpening);
  return library;
}

// Whether this thread has called the library, and so has its storage for
// the library's thread-local variables; how many guards it holds.
thread_local bool thread_storage_held = false;
thread_local int guards_held = 0;

}  // namespace

LapackRoutines::LapackRoutines(void* handle)
    : zgesdd(Symbol(handle, TAVIRON_SYMBOL_TEXT(LAPACK_zgesdd_base))),
      zgesvd(Symbol(handle, TAVIRON_SYMBOL_TEXT(LAPACK_zgesvd_base))),
      zhetrd(Symbol(handle, TAVIRON_SYMBOL_TEXT(LAPACK_zhetrd_base))),
      zstedc(Symbol(handle, TAVIRON_SYMBOL_TEXT(LAPACK_zstedc_base))),
      zunmtr(Symbol(handle, TAVIRON_SYMBOL_TEXT(LAPACK_zunmtr_base))),
      zgemm(Symbol(handle, "scipy_zgemm_")),
      zherk(Symbol(handle, "scipy_zherk_")),
      set_num_threads_(Symbol(handle, TAVIRON_SYMBOL_TEXT(scipy_openblas_set_num_threads))),
      handle_(handle) {}

#undef TAVIRON_SYMBOL_TEXT
#undef TAVIRON_SYMBOL_TEXT_OF

bool LapackRoutines::complete() const {
  return zgesdd.function_ != nullptr && zgesvd.function_ != nullptr &&
         zhetrd.function_ != nullptr && zstedc.function_ != nullptr &&
         zunmtr.function_ != nullptr && zgemm.function_ != nullptr &&
         zherk.function_ != nullptr && set_num_threads_.function_ != nullptr;
}

const LapackRoutines& LapackRoutines::Opened() {
  static const LapackRoutines routines(LoadLibraryWithinBudget());
  static const bool set_up = [] {
    if (!routines.complete()) {
      missing_notice.store(MissingNotice::kPending);
      opening.store(Opening::kMissing);
      return false;
    }
    // A library that the process had loaded before keeps its pool, but runs
    // these decompositions in the calling thread all the same.
    routines.set_num_threads_(1);
    library_internals.table = LibraryBufferTable::Find(routines.handle_);
    if (dlinfo(routines.handle_, RTLD_DI_TLS_MODID, &library_internals.storage_module) != 0) {
      library_internals.storage_module = 0;
    }
    opening.store(Opening::kOpen);
    return true;
  }();
  static_cast<void>(set_up);
  return routines;
}

bool OpenLapackLibrary() { return LapackRoutines::Opened().complete(); }

const char* LapackLibraryFile() { return TAVIRON_OPENBLAS_LIBRARY; }

bool TakeLapackMissingNotice() {
  MissingNotice pending = MissingNotice::kPending;
  return missing_notice.compare_exchange_strong(pending, MissingNotice::kTaken);
}

double LibraryRoomStillNeeded() {
  switch (opening.load()) {
    case Opening::kMissing:
      return 0;
    case Opening::kNotYet:
      return kLibraryOpening + kLibraryBuffer + kLibraryBufferMargin;
    case Opening::kOpen:
      break;
  }
  return Seats().buffers() == 0 ? kLibraryBuffer + kLibraryBufferMargin : 0;
}

double LibraryThreadStorageRoom() { return kLibraryThreadStorage; }

LibraryCallGuard::LibraryCallGuard()
    : routines_(LapackRoutines::Opened()),
      outermost_(guards_held == 0), unwinding_(std::uncaught_exceptions()) {
  if (outermost_) ticket_ = Seats().Enter(!thread_storage_held);
  thread_storage_held = thread_storage_held || ticket_.thread_claimed;
  ++guards_held;
}

LibraryCallGuard::~LibraryCallGuard() {
  --guards_held;
  if (!outermost_) return;
  Seats().Leave(ticket_);
  // A call that threw before it reached the library allocated nothing.
  if (std::uncaught_exceptions() == unwinding_) thread_storage_held = true;
}

}  // namespace taviron
