#include "foundation/thread_storage.h"

#include <exception>

namespace taviron {

void ClaimThreadStorage() {
  // The module's block: any one of its thread-local variables claims it.
  [[maybe_unused]] static thread_local volatile int claimed = 0;
  claimed = 1;
  // The C++ run time's block, which holds the thread's exception state.
  static_cast<void>(std::uncaught_exceptions());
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
