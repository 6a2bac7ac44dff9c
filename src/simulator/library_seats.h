#ifndef TAVIRON_SIMULATOR_LIBRARY_SEATS_H
#define TAVIRON_SIMULATOR_LIBRARY_SEATS_H

#include <condition_variable>
#include <functional>
#include <mutex>

#include "foundation/fork_lock_registry.h"
#include "foundation/memory_budget.h"

namespace taviron {

// Which calls may go into a library that keeps one table of buffers for
// all threads: a call takes a free buffer of the table for a while (its
// routines take one as they start and give it back as they end, with
// stretches between them that hold none), and when none is free the library
// maps a new one, never unmaps one, and ends the process when the mapping
// fails. It maps a buffer exactly when more of its routines hold one at
// once than ever before. A thread's first call also makes the C library
// allocate the thread's storage for the library's thread-local variables,
// and the process ends there too when it cannot.
//
// A call enters at once while fewer calls are inside than the table has
// buffers free for them: none of them can make the library map. A call that
// would be one more needs room for every buffer the library could then map
// (the calls inside beyond the free buffers, all holding one at once), and
// otherwise waits until a call leaves (calls are short), so that a process
// short of memory makes fewer calls at a time instead of failing; only a
// call with nobody to wait for is refused. A thread's first call needs room
// for its storage too, and is refused without it. Every decision reads the
// room under one mutex and counts the storage promised to the calls inside,
// so that no two calls count the same room.
class LibrarySeats {
 public:
  struct Sizes {
    double buffer;        // what the library maps for a new buffer
    double margin;        // kept free beyond the buffers, for what other threads map meanwhile
    double thread_block;  // a thread's storage for the library, with a margin
  };
  // What a call was counted to take, given back as it leaves.
  struct Ticket {
    bool thread_block = false;    // promised to the call until it leaves
    bool thread_claimed = false;  // the thread's storage is allocated now
  };

  // `room` reads the room afresh; `buffers` reads how many buffers the
  // library has mapped now (a constant 0 where that cannot be known: every
  // call is then one that may make it map). The buffers mapped when the
  // seats are made are the library's own (what it took as it started) and
  // are never free for the calls. `claim_thread_block`, when given,
  // allocates the calling thread's storage for the library at once and
  // says whether it did: a thread's first call then has it allocated right
  // after the room for it was found, instead of at its first use inside the
  // library.
  // `needed_by_forker`, when given, says whether the calling thread holds
  // what a forking thread takes back before it forks (the interpreter lock):
  // HoldBack lets such a thread's calls in, since holding them back would
  // leave both threads waiting for ever, and waits for them as for any call
  // inside.
  LibrarySeats(Sizes sizes, std::function<MemoryBudget()> room, std::function<int()> buffers,
               std::function<bool()> claim_thread_block = {},
               std::function<bool()> needed_by_forker = {});
  LibrarySeats(const LibrarySeats&) = delete;
  LibrarySeats& operator=(const LibrarySeats&) = delete;

  // Admits a call, waiting while it cannot enter and other calls are
  // inside, and while a fork holds new calls back. first_of_thread: the
  // calling thread has never called the library. Throws MemoryBudgetError "The buffer of the linear algebra
  // library needs ..." when no call is inside to wait for, or "The
  // thread-local storage of the linear algebra library needs ..." when a
  // thread's first call finds no room for that storage. The calling thread
  // must not be inside already.
  Ticket Enter(bool first_of_thread);
  void Leave(const Ticket& ticket);

  // Before a fork, from a step that may wait without blocking others (a
  // hook of Python's fork, which lets the interpreter lock go while it
  // waits): holds new calls back until LetIn, but those of threads that the
  // forking thread needs (`needed_by_forker`), and says whether no call is
  // inside; when one is, the fork waits until none is (AwaitNoCallInside).
  // The fork handlers then find none inside. Each HoldBack is followed by
  // one LetIn in the process that called it; a child starts without holds.
  [[nodiscard]] bool HoldBack();
  void AwaitNoCallInside();
  void LetIn();

  int inside() const;
  // The buffers free for calls: those mapped, less the library's own.
  int buffers() const;
  // Whether new calls are held back now, and how many wait for that.
  bool holding_back() const;
  int held_back() const;

 private:
  // Mutex held: reads the table again when the calls inside have caught up
  // with the free buffers known.
  void RefreshBuffers();
  // Mutex held: whether a fork holds the calling thread's new call back.
  bool HeldBack() const;
  // Before a fork, mutex held: holds new calls back and waits until no
  // call is inside the library, whose lock of its buffer table a child
  // would otherwise inherit held by a thread that the child does not have.
  void HoldAllUntilNoCallInside(std::unique_lock<std::mutex>& lock);
  // In a child made by fork: the calls that were inside in the parent are
  // in no thread here, and the buffers they held stay taken for good.
  void ForgetCallsOfParent();

  const Sizes sizes_;
  const std::function<MemoryBudget()> room_;
  const std::function<int()> mapped_;
  const std::function<bool()> claim_;
  const std::function<bool()> needed_by_forker_;
  mutable std::mutex mutex_;
  std::condition_variable left_;  // a call left
  int taken_for_good_;            // buffers mapped but never free for a call
  int buffers_ = 0;               // free for calls, as last read
  int inside_ = 0;
  double promised_ = 0;  // thread storage counted for calls inside
  int fork_holds_ = 0;   // forks whose handlers hold every new call back
  int hook_holds_ = 0;   // forks whose hooks hold new calls back (HoldBack)
  int held_back_ = 0;    // calls waiting for either
  ForkLockRegistration fork_registration_{
      mutex_,
      &left_,
      ForkLockRule::kHeldAcrossFork,
      ForkLockRank::kLeaf,
      [this] { ForgetCallsOfParent(); },
      [this](std::unique_lock<std::mutex>& lock) { HoldAllUntilNoCallInside(lock); }};
};

}  // namespace taviron

#endif
