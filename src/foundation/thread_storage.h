#ifndef TAVIRON_FOUNDATION_THREAD_STORAGE_H
#define TAVIRON_FOUNDATION_THREAD_STORAGE_H

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace taviron {

// The C library gives a thread its storage for the thread-local variables
// of a library loaded after the program started (this module, and the C++
// run time when it came with it) at their first use, and ends the process
// when it cannot allocate that storage then. A first use can come late:
// the C++ run time's, with the thread's first exception, which is most
// often memory running out. The module's own threads call this as they
// start, while there is room, so that memory running out later ends in an
// exception that the thread can report.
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
// once the claim is made. What the thread maps as it starts (that storage,
// and the allocator's arena that its first allocation sets up, 64 MB of
// address space) is then mapped before the starter goes on, inside the room
// it checked, and never at a later moment of the thread's own choosing,
// when that room may be taken. Throws std::system_error as std::thread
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
