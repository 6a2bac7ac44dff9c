#include "foundation/thread_storage.h"

#include <cstdlib>

namespace taviron {

void ClaimThreadStorage() {
  // The first allocation sets up the thread's arena; the volatile pointer
  // keeps the compiler from leaving the pair out.
  void* volatile first = std::malloc(1);
  std::free(first);
}

void StorageClaimSignal::Claimed() {
  // Woken under the mutex: the starter cannot return, and the signal cannot
  // be destroyed, before this thread has let the mutex go.
  std::lock_guard<std::mutex> lock(mutex_);
  claimed_ = true;
  claimed_wake_.notify_one();
}

void StorageClaimSignal::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  claimed_wake_.wait(lock, [this] { return claimed_; });
}

}  // namespace taviron
