#ifndef TAVIRON_FOUNDATION_THREAD_STORAGE_H
#define TAVIRON_FOUNDATION_THREAD_STORAGE_H

#include <condition_variable>
#include <mutex>
#include <string>
#include <system_error>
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
// exception that the thread can report. The entries that a thread the
// module did not start (a Python thread) calls, and that may throw for lack
// of memory (a backend's creation, a run), claim the caller's storage as
// they begin, where the memory has not yet run out; a no-op once claimed.
void ClaimThreadStorage();

// A new thread's claim, made only while the address space has room for what
// it allocates: the room may have gone since its starter checked it (a
// program lowers its limit at any moment), and the thread reads it again,
// without allocating, right before it claims. False, and nothing claimed,
// without that room.
bool ClaimThreadStorageIfRoom();

// The claim of a starting thread, as its starter waits for it.
class StorageClaimSignal {
 public:
  // The new thread: whether its storage is claimed. The signal may be gone
  // as soon as this returns.
  void Claimed(bool claimed);
  // The starter: returns what the new thread said, once it has.
  bool Wait();

 private:
  std::mutex mutex_;
  std::condition_variable claimed_wake_;
  bool said_ = false;
  bool claimed_ = false;
};

// Starts a thread that claims its storage and then runs body, and returns
// once the claim is made. What the thread maps as it starts (that storage,
// and the allocator's arena that its first allocation sets up, 64 MB of
// address space) is then mapped before the starter goes on, inside the room
// it checked, and never at a later moment of the thread's own choosing,
// when that room may be taken. Throws std::system_error as std::thread
// does when no thread can be started, and with ENOMEM when the new thread
// found no room to claim its storage (it ends without running body).
template <typename Body>
std::thread StartThreadWithClaimedStorage(Body body) {
  StorageClaimSignal signal;
  std::thread thread([&signal, body = std::move(body)]() mutable {
    const bool claimed = ClaimThreadStorageIfRoom();
    signal.Claimed(claimed);
    if (claimed) body();
  });
  if (!signal.Wait()) {
    thread.join();
    throw std::system_error(std::make_error_code(std::errc::not_enough_memory),
                            "no room for a new thread's storage");
  }
  return thread;
}

// The address space that a thread takes as it starts: its stack (of the
// size the C library gives the threads it starts, with its guard page) and
// the allocator's arena that its first allocation maps (64 MB).
double ThreadStartRoom();

// For a starter whose thread did not start (the std::system_error of
// StartThreadWithClaimedStorage): throws MemoryBudgetError "<what> needs
// <ThreadStartRoom()>, more than the <room> (<limit>) that this machine can
// give" when the start failed for lack of memory (EAGAIN, ENOMEM) and the
// budget is short of what a thread takes; returns otherwise, for the
// starter to rethrow the error as it is.
void RefuseThreadStartShortOfRoom(const std::system_error& error, const std::string& what);

}  // namespace taviron

#endif
