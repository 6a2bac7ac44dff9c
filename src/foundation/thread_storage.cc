#include "foundation/thread_storage.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "foundation/memory_budget.h"

namespace taviron {

namespace {

// What a claim needs at the least, with a margin: a thread that cannot have
// an arena of its own shares another, which grows by a step.
constexpr double kClaimRoom = 1024.0 * 1024;

// The arena of the C library's allocator that a thread's first allocation
// sets up: the largest heap a thread's arena maps at once on a 64-bit
// system (twice the largest threshold for a direct mapping, 32 MB).
constexpr double kAllocatorArena = 64.0 * 1024 * 1024;

// The stack of a thread started with the default attributes (8 MB under
// the usual stack limit), and its guard page.
double DefaultThreadStack() {
  size_t stack = 8u << 20;
  size_t guard = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  pthread_attr_t attributes;
  if (pthread_getattr_default_np(&attributes) == 0) {
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_getguardsize(&attributes, &guard);
    pthread_attr_destroy(&attributes);
  }
  return static_cast<double>(stack) + static_cast<double>(guard);
}

}  // namespace

void ClaimThreadStorage() {
  // The first allocation sets up the thread's arena; the volatile pointer
  // keeps the compiler from leaving the pair out.
  void* volatile first = std::malloc(1);
  std::free(first);
}

bool ClaimThreadStorageIfRoom() {
  if (AddressSpaceBudget().bytes < kClaimRoom) return false;
  ClaimThreadStorage();
  return true;
}

void StorageClaimSignal::Claimed(bool claimed) {
  // Woken under the mutex: the starter cannot return, and the signal cannot
  // be destroyed, before this thread has let the mutex go.
  std::lock_guard<std::mutex> lock(mutex_);
  said_ = true;
  claimed_ = claimed;
  claimed_wake_.notify_one();
}

bool StorageClaimSignal::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  claimed_wake_.wait(lock, [this] { return said_; });
  return claimed_;
}

double ThreadStartRoom() { return DefaultThreadStack() + kAllocatorArena; }

void RefuseThreadStartShortOfRoom(const std::system_error& error, const std::string& what) {
  const int code = error.code().value();
  if (error.code().category() != std::generic_category() &&
      error.code().category() != std::system_category()) {
    return;
  }
  if (code != EAGAIN && code != ENOMEM) return;
  RequireWithinBudget(what, ThreadStartRoom());
  throw MemoryBudgetError(what + " failed: the system could not give a new thread its memory (" +
                          error.code().message() + ")");
}

}  // namespace taviron
