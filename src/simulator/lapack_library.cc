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

namespace taviron {

extern "C" void scipy_openblas_set_num_threads(int num_threads);

namespace {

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
LapackRoutines OpenLibrary() {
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
  if (library == nullptr) return LapackRoutines();
  LapackRoutines routines;
  const auto set_threads = reinterpret_cast<decltype(&scipy_openblas_set_num_threads)>(
      dlsym(library, TAVIRON_SYMBOL_TEXT(scipy_openblas_set_num_threads)));
  routines.zgesdd = reinterpret_cast<decltype(routines.zgesdd)>(
      dlsym(library, TAVIRON_SYMBOL_TEXT(LAPACK_zgesdd_base)));
  routines.zgesvd = reinterpret_cast<decltype(routines.zgesvd)>(
      dlsym(library, TAVIRON_SYMBOL_TEXT(LAPACK_zgesvd_base)));
  routines.zhetrd = reinterpret_cast<decltype(routines.zhetrd)>(
      dlsym(library, TAVIRON_SYMBOL_TEXT(LAPACK_zhetrd_base)));
  routines.zstedc = reinterpret_cast<decltype(routines.zstedc)>(
      dlsym(library, TAVIRON_SYMBOL_TEXT(LAPACK_zstedc_base)));
  routines.zunmtr = reinterpret_cast<decltype(routines.zunmtr)>(
      dlsym(library, TAVIRON_SYMBOL_TEXT(LAPACK_zunmtr_base)));
  routines.zgemm = reinterpret_cast<ZgemmRoutine>(dlsym(library, "scipy_zgemm_"));
  routines.zherk = reinterpret_cast<ZherkRoutine>(dlsym(library, "scipy_zherk_"));
  if (set_threads == nullptr || routines.zgesdd == nullptr || routines.zgesvd == nullptr ||
      routines.zhetrd == nullptr || routines.zstedc == nullptr || routines.zunmtr == nullptr ||
      routines.zgemm == nullptr || routines.zherk == nullptr) {
    return LapackRoutines();
  }
  // A library that the process had loaded before keeps its pool, but runs
  // these decompositions in the calling thread all the same.
  set_threads(1);
  return routines;
}

#undef TAVIRON_SYMBOL_TEXT
#undef TAVIRON_SYMBOL_TEXT_OF

// Whether the program is to be told that the library is missing: not yet
// known, to be told, told.
enum class MissingNotice { kNone, kPending, kTaken };
std::atomic<MissingNotice> missing_notice{MissingNotice::kNone};

// What opening the library maps (its code, and the buffers it sets up
// while it starts, where it ends the process when it cannot have them),
// with a margin.
constexpr double kLibraryOpening = 128.0 * 1024 * 1024;

// The library's buffer for one thread (32 MB), with a margin.
constexpr double kLibraryThreadBuffer = 64.0 * 1024 * 1024;
std::atomic<int> first_calls_under_way{0};
thread_local bool library_buffer_held = false;

}  // namespace

const LapackRoutines& LapackLibrary() {
  static const LapackRoutines routines = [] {
    RequireWithinBudget("Opening the linear algebra library", kLibraryOpening);
    LapackRoutines opened = OpenLibrary();
    if (opened.zgesdd == nullptr) missing_notice.store(MissingNotice::kPending);
    return opened;
  }();
  return routines;
}

const char* LapackLibraryFile() { return TAVIRON_OPENBLAS_LIBRARY; }

bool TakeLapackMissingNotice() {
  MissingNotice pending = MissingNotice::kPending;
  return missing_notice.compare_exchange_strong(pending, MissingNotice::kTaken);
}

LibraryCallGuard::LibraryCallGuard()
    : counted_(!library_buffer_held), unwinding_(std::uncaught_exceptions()) {
  if (!counted_) return;
  const int under_way = first_calls_under_way.fetch_add(1) + 1;
  try {
    RequireWithinBudget("The buffer of the linear algebra library",
                        under_way * kLibraryThreadBuffer);
  } catch (...) {
    first_calls_under_way.fetch_sub(1);
    throw;
  }
}

LibraryCallGuard::~LibraryCallGuard() {
  if (!counted_) return;
  first_calls_under_way.fetch_sub(1);
  // A call that threw before it reached the library took no buffer.
  if (std::uncaught_exceptions() == unwinding_) library_buffer_held = true;
}

}  // namespace taviron

