#include "simulator/library_seats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "foundation/testing/forked_child.h"
#include "simulator/testing/bounded_wait.h"

namespace taviron {

namespace {

constexpr double kMiB = 1024.0 * 1024;
constexpr double kBuffer = 32 * kMiB;
constexpr LibrarySeats::Sizes kSizes{kBuffer, 32 * kMiB, 1 * kMiB};

// A library with one table of buffers for all threads, as library_seats.h
// describes it, and the room of a process under an address-space limit,
// which each buffer it maps takes. It keeps `own` buffers taken for good,
// as the real one keeps the one it takes as it starts. A mapping without
// room is the end of the real process; here it is counted.
class FakeLibrary {
 public:
  FakeLibrary(int own, double room) : used_(static_cast<size_t>(own), true), room_(room) {}

  // One call: `parts` routines, each holding a buffer for a moment, with
  // stretches between them that hold none.
  void Call(int parts) {
    for (int part = 0; part < parts; ++part) {
      const size_t slot = Take();
      std::this_thread::yield();
      Give(slot);
      std::this_thread::yield();
    }
  }

  // The room left, as the seats read it.
  MemoryBudget Room() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return MemoryBudget{room_, "the room left under the address-space limit"};
  }
  void SetRoom(double room) {
    std::lock_guard<std::mutex> lock(mutex_);
    room_ = room;
  }
  int Mapped() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(used_.size());
  }
  int MappedWithoutRoom() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return mapped_without_room_;
  }
  // A new buffer, as a call that found none free maps.
  void MapOne() {
    std::lock_guard<std::mutex> lock(mutex_);
    MapLocked();
  }

 private:
  size_t Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto free = std::find(used_.begin(), used_.end(), false);
    const size_t slot = static_cast<size_t>(free - used_.begin());
    if (free == used_.end()) MapLocked();
    used_[slot] = true;
    return slot;
  }
  void Give(size_t slot) {
    std::lock_guard<std::mutex> lock(mutex_);
    used_[slot] = false;
  }
  void MapLocked() {
    if (room_ < kBuffer) ++mapped_without_room_;
    room_ -= kBuffer;
    used_.push_back(false);
  }

  mutable std::mutex mutex_;
  std::vector<bool> used_;
  double room_;
  int mapped_without_room_ = 0;
};

LibrarySeats SeatsOf(FakeLibrary& library) {
  return LibrarySeats(
      kSizes, [&library] { return library.Room(); }, [&library] { return library.Mapped(); });
}

// A library that has mapped `free` buffers for calls beyond its own, with
// `room` left, and the seats of its calls.
struct FreeBuffers {
  FreeBuffers(int free, double room) : library(1, 1e12), seats(SeatsOf(library)) {
    for (int i = 0; i < free; ++i) library.MapOne();
    library.SetRoom(room);
  }
  FakeLibrary library;
  LibrarySeats seats;
};

// A call that the test makes, admitted or refused at once: a call that
// waits for ever (nobody is inside to leave) gives up within kLongestWait.
LibrarySeats::Ticket Enter(LibrarySeats& seats, bool first_of_thread) {
  return FinishedWithin("the seats to admit or refuse a call that has nobody to wait for",
                        [&seats, first_of_thread] { return seats.Enter(first_of_thread); });
}

std::string RefusalOf(LibrarySeats& seats, bool first_of_thread) {
  try {
    Enter(seats, first_of_thread);
  } catch (const MemoryBudgetError& error) {
    return error.what();
  }
  return "admitted";
}

// A call made on a thread of its own: whether it was admitted is read
// after a pause, while the calls inside stay, and again once one leaves.
class CallOnAnotherThread {
 public:
  explicit CallOnAnotherThread(LibrarySeats& seats)
      : thread_(std::async(std::launch::async, [this, &seats] {
          const LibrarySeats::Ticket ticket = seats.Enter(false);
          admitted_ = true;
          seats.Leave(ticket);
        })) {}
  ~CallOnAnotherThread() {
    if (thread_.valid()) WaitToEnd();
  }
  // Whether it was admitted within 50 ms.
  bool AdmittedSoon() {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return admitted_.load();
  }
  // Whether it was admitted by the time it ended, which a call left before
  // lets it do at once.
  bool AdmittedAtLast() {
    WaitToEnd();
    thread_.get();
    return admitted_.load();
  }

 private:
  void WaitToEnd() const {
    if (thread_.wait_for(kLongestWait) != std::future_status::ready) {
      GiveUpWaiting("a waiting call to be admitted once another left");
    }
  }

  std::atomic<bool> admitted_{false};
  std::future<void> thread_;
};

// Threads make calls whose routines take buffers with stretches between
// them, as a decomposition does; whatever the room, the library never maps a
// buffer without it, every call ends (nobody waits for ever), and calls are
// refused only while none is inside.
TEST(LibrarySeatsTest, TheLibraryNeverMapsABufferWithoutRoom) {
  struct Case {
    double room;
    int most_buffers;  // that the room lets the library map for the calls
  };
  const Case cases[] = {{200 * kMiB, 5}, {100 * kMiB, 2}, {70 * kMiB, 1}, {40 * kMiB, 0}};
  for (const Case& c : cases) {
    FakeLibrary library(1, c.room);
    LibrarySeats seats = SeatsOf(library);
    std::atomic<int> done{0}, refused{0};
    BoundedThreads threads("8 threads to make 50 calls each");
    for (int t = 0; t < 8; ++t) {
      threads.Start([&, t] {
        std::mt19937 random(static_cast<unsigned>(t));
        for (int call = 0; call < 50; ++call) {
          LibrarySeats::Ticket ticket;
          try {
            ticket = seats.Enter(call == 0);
          } catch (const MemoryBudgetError&) {
            ++refused;
            continue;
          }
          library.Call(1 + static_cast<int>(random() % 4));
          seats.Leave(ticket);
          ++done;
        }
      });
    }
    threads.Join();
    EXPECT_EQ(library.MappedWithoutRoom(), 0) << c.room;
    EXPECT_LE(library.Mapped() - 1, c.most_buffers) << c.room;
    EXPECT_EQ(done + refused, 8 * 50) << c.room;
    if (c.most_buffers > 0) {
      EXPECT_EQ(refused, 0) << c.room;  // someone to wait for, or a buffer, every time
    } else {
      EXPECT_EQ(done, 0) << c.room;  // no buffer can ever be had
    }
    EXPECT_EQ(seats.inside(), 0);
  }
}

// With buffers free for every call inside, calls enter without reading the
// room; beyond them, each needs room for every buffer the library could map,
// counted afresh with the calls inside: a call short of it waits, and
// enters once a call has left.
TEST(LibrarySeatsTest, ACallBeyondTheFreeBuffersNeedsRoomForEveryBufferTheLibraryCouldMap) {
  FreeBuffers two(2, 3 * kBuffer + 32 * kMiB);
  LibrarySeats& seats = two.seats;
  EXPECT_EQ(seats.buffers(), 2);
  std::vector<LibrarySeats::Ticket> tickets;
  for (int i = 0; i < 5; ++i) tickets.push_back(Enter(seats, false));  // 2 free, room for 3 more
  EXPECT_EQ(seats.inside(), 5);
  CallOnAnotherThread sixth(seats);
  EXPECT_FALSE(sixth.AdmittedSoon());  // no room for a fourth buffer
  seats.Leave(tickets.back());
  EXPECT_TRUE(sixth.AdmittedAtLast());
  for (int i = 0; i < 4; ++i) seats.Leave(tickets[static_cast<size_t>(i)]);
  EXPECT_EQ(seats.inside(), 0);
}

// A call that cannot enter waits while another is inside, and enters when
// it leaves; with nobody inside it is refused.
TEST(LibrarySeatsTest, ACallShortOfRoomWaitsForOneInsideAndIsRefusedWithNobodyToWaitFor) {
  FreeBuffers one(1, 10 * kMiB);
  LibrarySeats& seats = one.seats;
  const LibrarySeats::Ticket first = Enter(seats, false);
  CallOnAnotherThread second(seats);
  EXPECT_FALSE(second.AdmittedSoon());  // a second call could make the library map
  seats.Leave(first);
  EXPECT_TRUE(second.AdmittedAtLast());
  EXPECT_EQ(seats.inside(), 0);

  FakeLibrary empty(1, 10 * kMiB);
  LibrarySeats none = SeatsOf(empty);
  EXPECT_EQ(RefusalOf(none, false),
            "The buffer of the linear algebra library needs 68 MB, more than the 11 MB (the room "
            "left under the address-space limit) that this machine can give");
  EXPECT_EQ(none.inside(), 0);
}

// A thread's first call needs room for its storage, and two first calls
// inside at once do not count the same room; storage that the seats
// allocate for the thread as they admit it is counted by the room itself.
TEST(LibrarySeatsTest, AThreadsFirstCallNeedsRoomForItsStorage) {
  FreeBuffers two(2, 1.5 * kMiB);
  LibrarySeats& seats = two.seats;
  const LibrarySeats::Ticket first = Enter(seats, true);
  EXPECT_TRUE(first.thread_block);
  EXPECT_FALSE(first.thread_claimed);
  EXPECT_EQ(RefusalOf(seats, true),
            "The thread-local storage of the linear algebra library needs 3 MB, more than the 2 MB "
            "(the room left under the address-space limit) that this machine can give");
  const LibrarySeats::Ticket later = Enter(seats, false);  // a thread that has its storage
  seats.Leave(later);
  seats.Leave(first);  // its storage is allocated: the room shows it
  const LibrarySeats::Ticket second = Enter(seats, true);
  seats.Leave(second);
  EXPECT_EQ(seats.inside(), 0);

  FakeLibrary library(1, 1.5 * kMiB);
  int claims = 0;
  LibrarySeats claiming(
      kSizes, [&library] { return library.Room(); }, [&library] { return library.Mapped(); },
      [&claims] { return ++claims > 0; });
  library.SetRoom(1e12);
  for (int i = 0; i < 3; ++i) library.MapOne();
  library.SetRoom(1.5 * kMiB);
  const LibrarySeats::Ticket claimed = Enter(claiming, true);
  EXPECT_TRUE(claimed.thread_claimed);
  EXPECT_FALSE(claimed.thread_block);
  const LibrarySeats::Ticket another = Enter(claiming, true);  // nothing promised to the first
  const LibrarySeats::Ticket known = Enter(claiming, false);
  EXPECT_EQ(claims, 2);
  for (const LibrarySeats::Ticket& ticket : {claimed, another, known}) claiming.Leave(ticket);
}

// The buffers mapped when the seats are made are the library's own; the
// library's later ones are free for calls.
TEST(LibrarySeatsTest, TheBuffersTheLibraryTookAsItStartedAreNeverFree) {
  FakeLibrary library(1, 1e12);
  LibrarySeats seats = SeatsOf(library);
  EXPECT_EQ(seats.buffers(), 0);
  library.MapOne();
  EXPECT_EQ(seats.buffers(), 1);
}

// A fork waits until no call is inside the library, whose lock of its
// buffer table a child would otherwise inherit held by a thread it does not
// have: the child starts with no call inside and every buffer free.
TEST(LibrarySeatsTest, AForkWaitsForTheCallsInside) {
  FreeBuffers two(2, 10 * kMiB);
  LibrarySeats& seats = two.seats;
  std::atomic<bool> entered{false};
  std::atomic<bool> left{false};
  BoundedThreads call("the call inside the library to leave");
  call.Start([&] {
    const LibrarySeats::Ticket ticket = seats.Enter(false);
    entered = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the fork comes meanwhile
    left = true;
    seats.Leave(ticket);
  });
  while (!entered) std::this_thread::yield();
  const int status = FinishedWithin("the fork to find no call inside", [&seats, &left] {
    return ExitStatusOfForkedChild(
        [&seats, &left] {
          if (!left || seats.inside() != 0 || seats.buffers() != 2) return 1;
          const LibrarySeats::Ticket ticket = seats.Enter(false);
          seats.Leave(ticket);
          return seats.inside() == 0 ? 0 : 2;
        },
        kLongestWait);
  });
  call.Join();
  EXPECT_EQ(status, 0);
}

// Calls that keep coming, always some of them inside, do not keep a fork
// waiting: it holds new calls back until those inside have left, and the
// calls go on after it.
TEST(LibrarySeatsTest, AForkHoldsNewCallsBackUntilTheCallsInsideLeave) {
  FreeBuffers four(4, 10 * kMiB);
  LibrarySeats& seats = four.seats;
  std::atomic<bool> stop{false};
  std::atomic<long> calls{0};
  std::atomic<int> in_library{0};  // as the threads see it: the child gets a copy
  BoundedThreads callers("the calling threads to stop");
  for (int i = 0; i < 4; ++i) {
    callers.Start([&] {
      while (!stop) {
        const LibrarySeats::Ticket ticket = seats.Enter(false);
        ++in_library;
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        --in_library;
        seats.Leave(ticket);
        ++calls;
      }
    });
  }
  for (int fork = 0; fork < 20; ++fork) {
    const long before = calls.load();
    while (calls.load() < before + 8) std::this_thread::yield();  // calls overlap again
    const int status = FinishedWithin("a fork beside calls that keep coming", [&in_library] {
      return ExitStatusOfForkedChild([&in_library] { return in_library == 0 ? 0 : 1; },
                                     kLongestWait);
    });
    EXPECT_EQ(status, 0) << "fork " << fork;
  }
  stop = true;
  callers.Join();
}

// A call that arrives while a fork waits for the calls inside enters only
// after the fork, whether the fork handlers wait (a fork from native code)
// or a step before them does (the hook of Python's fork, HoldBack): the
// child finds the late call outside, and the call enters once the fork is
// done.
TEST(LibrarySeatsTest, ACallArrivingWhileAForkWaitsEntersOnlyAfterTheFork) {
  // Forks; returns whether the late call had entered when the fork came.
  using Fork = std::function<bool(LibrarySeats&, const std::atomic<bool>& late_entered)>;
  const struct {
    const char* way;
    Fork fork;
  } ways[] = {
      {"the fork handlers wait",
       [](LibrarySeats&, const std::atomic<bool>& late_entered) {
         return ExitStatusOfForkedChild([&late_entered] { return late_entered ? 1 : 0; },
                                        kLongestWait) != 0;
       }},
      {"a hook waits before the fork",
       [](LibrarySeats& seats, const std::atomic<bool>& late_entered) {
         if (!seats.HoldBack()) seats.AwaitNoCallInside();
         const bool entered = late_entered;  // the fork would come here
         seats.LetIn();
         return entered;
       }},
  };
  for (const auto& way : ways) {
    FreeBuffers two(2, 10 * kMiB);
    LibrarySeats& seats = two.seats;
    const LibrarySeats::Ticket inside = Enter(seats, false);
    std::atomic<bool> late_entered{false};
    std::future<bool> fork = std::async(std::launch::async, [&] { return way.fork(seats, late_entered); });
    FinishedWithin("the fork to hold new calls back", [&seats] {
      while (!seats.holding_back()) std::this_thread::yield();
    });
    BoundedThreads late("the late call to enter after the fork");
    late.Start([&seats, &late_entered] {
      const LibrarySeats::Ticket ticket = seats.Enter(false);
      late_entered = true;
      seats.Leave(ticket);
    });
    FinishedWithin("the late call to wait, or enter", [&seats, &late_entered] {
      while (seats.held_back() == 0 && !late_entered) std::this_thread::yield();
    });
    seats.Leave(inside);
    const bool entered_before_fork = FinishedWithin("the fork", [&fork] { return fork.get(); });
    late.Join();
    EXPECT_FALSE(entered_before_fork) << way.way;
    EXPECT_TRUE(late_entered) << way.way;
    EXPECT_EQ(seats.inside(), 0) << way.way;
  }
}

// A hook's hold lets in the calls of a thread that the forking thread
// needs (one holding the interpreter lock, which the forking thread takes
// back before it forks), which would otherwise wait for the fork while the
// fork waited for it, and waits for them as for any call inside; the calls
// of other threads wait for the fork.
TEST(LibrarySeatsTest, AHooksHoldLetsInTheCallsOfAThreadTheForkingThreadNeeds) {
  FakeLibrary library(1, 1e12);
  for (int i = 0; i < 2; ++i) library.MapOne();
  static thread_local bool needed = false;
  LibrarySeats seats(
      kSizes, [&library] { return library.Room(); }, [&library] { return library.Mapped(); }, {},
      [] { return needed; });
  const LibrarySeats::Ticket inside = Enter(seats, false);
  std::future<void> hold = std::async(std::launch::async, [&seats] {
    EXPECT_FALSE(seats.HoldBack());  // a call is inside
    seats.AwaitNoCallInside();
  });
  FinishedWithin("the hook to hold new calls back", [&seats] {
    while (!seats.holding_back()) std::this_thread::yield();
  });
  std::atomic<bool> other_entered{false};
  BoundedThreads other("a call of another thread to enter after the fork");
  other.Start([&seats, &other_entered] {
    const LibrarySeats::Ticket ticket = seats.Enter(false);
    other_entered = true;
    seats.Leave(ticket);
  });
  const LibrarySeats::Ticket needed_call = FinishedWithin("the needed thread's call", [&seats] {
    needed = true;
    return seats.Enter(false);
  });
  EXPECT_EQ(seats.inside(), 2);
  seats.Leave(inside);
  EXPECT_NE(hold.wait_for(std::chrono::milliseconds(50)), std::future_status::ready);
  seats.Leave(needed_call);
  FinishedWithin("the hook's hold", [&hold] { hold.get(); });
  EXPECT_FALSE(other_entered);
  seats.LetIn();
  other.Join();
  EXPECT_TRUE(other_entered);
}

}  // namespace

}  // namespace taviron
