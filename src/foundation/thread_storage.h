#ifndef TAVIRON_FOUNDATION_THREAD_STORAGE_H
#define TAVIRON_FOUNDATION_THREAD_STORAGE_H

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace taviron {

// What a thread maps as it starts: the C library sets up its allocator
// arena (64 MB of address space) at the thread's first allocation. The
// module's own threads make that allocation as they start (the module's
// thread-local variables, in the block that comes with each thread, need
// none), so that the arena is mapped while the room that their starter
// checked is still there.
void ClaimThreadStorage();

// The claim of a starting thread, as its starter waits for it.
class StorageClaimSignal {
 public:
  // The new thread: its storage is claimed. The signal may be gone as soon
  // as this returns.
  void Claimed();
  // The starter: returns once the new thread has called Claimed.
  void Wait();

 private:
  std::mutex mutex_;
  std::condition_variable claimed_wake_;
  bool claimed_ = false;
};

// Starts a thread that claims its storage and then runs body, and returns
// once the claim is made. What the thread maps as it starts is then mapped
// before the starter goes on, inside the room it checked, and never at a
// later moment of the thread's own choosing, when that room may be taken. Throws std::system_error as std::thread
// does when no thread can be started.
template <typename Body>
std::thread StartThreadWithClaimedStorage(Body body) {
  StorageClaimSignal signal;
  std::thread thread([&signal, body = std::move(body)]() mutable {
    ClaimThreadStorage();
    signal.Claimed();
    body();
  });
  signal.Wait();
  return thread;
}

}  // namespace taviron

#endif
