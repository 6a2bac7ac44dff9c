#include "simulator/lapack_library.h"

#include <dlfcn.h>
#include <link.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cstddef>
#include <exception>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/memory_budget.h"
#include "foundation/never_destroyed.h"
#include "simulator/library_buffer_table.h"
#include "simulator/library_opening.h"

// The library's own declarations, seen by this file alone: its symbols
// carry the prefix scipy_.
#define lapack_complex_float std::complex<float>
#define lapack_complex_double std::complex<double>
#define LAPACK_GLOBAL(lcname, UCNAME) scipy_##lcname##_
#include <lapack.h>

namespace taviron {

// The routines as lapack_library.h declares them for its callers are the
// library's own.
static_assert(std::is_same_v<LapackInt, lapack_int>);
static_assert(std::is_same_v<ZgesddFunction, decltype(LAPACK_zgesdd_base)>);
static_assert(std::is_same_v<ZgesvdFunction, decltype(LAPACK_zgesvd_base)>);
static_assert(std::is_same_v<ZhetrdFunction, decltype(LAPACK_zhetrd_base)>);
static_assert(std::is_same_v<ZstedcFunction, decltype(LAPACK_zstedc_base)>);
static_assert(std::is_same_v<ZunmtrFunction, decltype(LAPACK_zunmtr_base)>);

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

// What the guards read of the opened library: its table of buffers, the
// buffers it had mapped when it was set up (its own, never free for the
// calls), and the number of its block of thread-local storage (0: it has
// none).
struct LibraryInternals {
  LibraryBufferTable table;
  int own_buffers = 0;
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

// Written while the library is set up, read once it is open.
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

void ReserveOpening() {
  RequireWithinBudget("Opening the linear algebra library", kLibraryOpening);
}

// Loads the library. One that could not be mapped, since other threads took
// the room meanwhile, is refused (MemoryBudgetError) as it would have been a
// moment before, and tried again later; only one that cannot be found is
// missing (a null handle).
void* LoadWithinBudget() {
  void* library = LoadLibrary();
  if (library == nullptr) ReserveOpening();
  return library;
}

}  // namespace

LapackRoutines LapackRoutines::process_;

// Sets the process's routines up from the library that `handle` (from
// dlopen) opened: false when the library lacks one of them.
struct LapackRoutinesAccess {
  template <typename Function>
  static bool Bind(LibraryRoutine<Function>& routine, void* handle, const char* symbol) {
    routine.function_ = reinterpret_cast<Function*>(dlsym(handle, symbol));
    return routine.function_ != nullptr;
  }

  static bool SetUp(void* handle) {
    LapackRoutines& routines = LapackRoutines::process_;
    const bool complete =
        Bind(routines.zgesdd, handle, TAVIRON_SYMBOL_TEXT(LAPACK_zgesdd_base)) &&
        Bind(routines.zgesvd, handle, TAVIRON_SYMBOL_TEXT(LAPACK_zgesvd_base)) &&
        Bind(routines.zhetrd, handle, TAVIRON_SYMBOL_TEXT(LAPACK_zhetrd_base)) &&
        Bind(routines.zstedc, handle, TAVIRON_SYMBOL_TEXT(LAPACK_zstedc_base)) &&
        Bind(routines.zunmtr, handle, TAVIRON_SYMBOL_TEXT(LAPACK_zunmtr_base)) &&
        Bind(routines.zgemm, handle, "scipy_zgemm_") && Bind(routines.zherk, handle, "scipy_zherk_") &&
        Bind(routines.set_num_threads_, handle,
             TAVIRON_SYMBOL_TEXT(scipy_openblas_set_num_threads));
    if (!complete) return false;
    // A library that the process had loaded before keeps its pool, but runs
    // these decompositions in the calling thread all the same.
    routines.set_num_threads_.function_(1);
    library_internals.table = LibraryBufferTable::Find(handle);
    library_internals.own_buffers = library_internals.table.Mapped();
    if (dlinfo(handle, RTLD_DI_TLS_MODID, &library_internals.storage_module) != 0) {
      library_internals.storage_module = 0;
    }
    return true;
  }
};

namespace {

// Whether the program is to be told that the library is missing, or cut
// off: not yet told, told.
std::atomic<bool> missing_told{false};

// What LetThroughForkHolds named: null until then.
std::atomic<bool (*)()> needed_by_forker{nullptr};

bool NeededByForker() {
  bool (*const needed)() = needed_by_forker.load();
  return needed != nullptr && needed();
}

// The seats of the library's calls, and its opening, made when the module
// is loaded and never destroyed, so that no fork can catch either half
// made, and threads that outlive the static destructors at exit still find
// them. Only a mapping can fail for lack of room, and only under the
// address-space limit: the seats read the room there alone, which costs a
// system call without one.
NeverDestroyed<LibrarySeats> seats(
    LibrarySeats::Sizes{kLibraryBuffer, kLibraryBufferMargin, kLibraryThreadStorage},
    &AddressSpaceBudget,
    [] { return library_internals.table.Mapped() - library_internals.own_buffers; },
    &ClaimLibraryThreadStorage, &NeededByForker);
NeverDestroyed<LibraryOpening> opening(
    LibraryOpening::Steps{&ReserveOpening, &LoadWithinBudget, &LapackRoutinesAccess::SetUp},
    &NeededByForker);

LibrarySeats& Seats() { return seats.get(); }

// Whether this thread has called the library, and so has its storage for
// the library's thread-local variables; how many guards it holds.
thread_local bool thread_storage_held = false;
thread_local int guards_held = 0;

}  // namespace

#undef TAVIRON_SYMBOL_TEXT
#undef TAVIRON_SYMBOL_TEXT_OF

void RequireSeatOfCallingThread() {
  if (guards_held == 0) {
    throw std::logic_error(
        "A call into the linear algebra library on a thread that holds no LibraryCallGuard");
  }
}

bool OpenLapackLibrary() { return opening.get().Open(); }

bool HoldLibraryBackForFork() {
  // Both holds are taken before either wait: a thread whose opening the
  // fork waits for is held back at its call once it has opened the library.
  const bool no_opening = opening.get().HoldBack();
  const bool no_call = Seats().HoldBack();
  return no_opening && no_call;
}

void AwaitLibraryForFork() {
  opening.get().AwaitNoneUnderWay();
  Seats().AwaitNoCallInside();
}

void LetLibraryInAfterFork() {
  Seats().LetIn();
  opening.get().LetIn();
}

void LetThroughForkHolds(bool (*needed)()) { needed_by_forker.store(needed); }

const char* LapackLibraryFile() { return TAVIRON_OPENBLAS_LIBRARY; }

bool TakeLapackMissingNotice() {
  const LibraryOpening::State state = opening.get().state();
  if (state != LibraryOpening::State::kMissing && state != LibraryOpening::State::kCutOff) return false;
  return !missing_told.exchange(true);
}

double LibraryRoomStillNeeded() {
  switch (opening.get().state()) {
    case LibraryOpening::State::kMissing:
    case LibraryOpening::State::kCutOff:
      return 0;
    case LibraryOpening::State::kNotYet:
    case LibraryOpening::State::kUnderWay:
      return kLibraryOpening + kLibraryBuffer + kLibraryBufferMargin;
    case LibraryOpening::State::kOpen:
      break;
  }
  return Seats().buffers() == 0 ? kLibraryBuffer + kLibraryBufferMargin : 0;
}

double LibraryThreadStorageRoom() { return kLibraryThreadStorage; }

LibraryCallGuard::LibraryCallGuard()
    : outermost_(guards_held == 0), unwinding_(std::uncaught_exceptions()) {
  if (outermost_) {
    // The seats count the buffers that the library maps once it is open.
    OpenLapackLibrary();
    ticket_ = Seats().Enter(!thread_storage_held);
  }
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
