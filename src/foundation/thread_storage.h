#ifndef TAVIRON_FOUNDATION_THREAD_STORAGE_H
#define TAVIRON_FOUNDATION_THREAD_STORAGE_H

#include <condition_variable>
#include <mutex>
#include <string>
#include <system_error>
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
// once the claim is made. What the thread maps as it starts (its
// allocator arena) is then mapped before the starter goes on, inside the
// room it checked, and never at a later moment of the thread's own
// choosing, when that room may be taken. Throws std::system_error as
// std::thread does when no thread can be started, and with ENOMEM when the
// new thread found no room to claim its storage (it ends without running
// body).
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
// StartThreadWithClaimedStorage): when the start failed for lack of memory
// or of the resources a thread takes (EAGAIN, ENOMEM), throws
// MemoryBudgetError "<what> needs <ThreadStartRoom()>, more than the <room>
// (<limit>) that this machine can give" if the budget is short of what a
// thread takes, else "<what> failed: the system could not give a new thread
// its memory (<reason>)"; returns otherwise, for the starter to rethrow the
// error as it is.
void RefuseThreadStartShortOfRoom(const std::system_error& error, const std::string& what);

}  // namespace taviron

#endif
