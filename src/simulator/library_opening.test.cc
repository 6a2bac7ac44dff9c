#include "simulator/library_opening.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

#include "foundation/testing/forked_child.h"
#include "simulator/testing/bounded_wait.h"

namespace taviron {

namespace {

using State = LibraryOpening::State;

enum Step { kReserve, kLoad, kSetUp, kNoStep };
const char* const kStepNames[] = {"reserve", "load", "set up", "none"};

// The steps of a library, counted in each process. The step `stop_in` stops,
// in the process that made the steps, until `go`; the test forks meanwhile.
struct FakeSteps {
  explicit FakeSteps(Step stop) : stop_in(stop) {}

  void Take(Step step) {
    ++calls[step];
    if (step != stop_in || getpid() != owner) return;
    stopped = true;
    while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  LibraryOpening::Steps steps() {
    return {[this] { Take(kReserve); },
            [this] {
              Take(kLoad);
              return static_cast<void*>(&library);
            },
            [this](void* handle) {
              Take(kSetUp);
              set_up_handle = handle;
              return true;
            }};
  }

  const Step stop_in;
  const pid_t owner = getpid();
  std::atomic<bool> stopped{false};
  std::atomic<bool> go{false};
  std::array<std::atomic<int>, 3> calls{};
  int library = 0;  // its address is the handle that load gives
  void* set_up_handle = nullptr;
};

// A thread opens the library and stops in one of its steps; a child forked
// then never waits for that thread, which it does not have: caught before
// loading, it opens the library itself; caught loading, it never calls the
// library (cut off); caught setting up, it sets up the library that the
// parent loaded.
TEST(LibraryOpeningTest, AChildForkedAtAnyStepOfTheOpeningNeverWaitsForIt) {
  const struct {
    Step caught_in;
    bool child_open;
    State child_state;
    std::array<int, 3> child_calls;  // reserve, load, set up
  } cases[] = {
      {kReserve, true, State::kOpen, {1, 1, 1}},
      {kLoad, false, State::kCutOff, {0, 0, 0}},
      {kSetUp, true, State::kOpen, {0, 0, 1}},
  };
  for (const auto& c : cases) {
    const char* const name = kStepNames[c.caught_in];
    FakeSteps fake(c.caught_in);
    LibraryOpening opening(fake.steps());
    BoundedThreads opener("the opening to end once let go");
    opener.Start([&opening] { EXPECT_TRUE(opening.Open()); });
    FinishedWithin("the opening to reach its step", [&fake] {
      while (!fake.stopped) std::this_thread::yield();
    });
    EXPECT_EQ(opening.state(), State::kUnderWay) << name;
    const int status = ExitStatusOfForkedChild(
        [&] {
          for (std::atomic<int>& count : fake.calls) count = 0;
          const bool open = opening.Open();
          const bool handle_kept = !open || (opening.handle() == &fake.library &&
                                              fake.set_up_handle == &fake.library);
          const std::array<int, 3> calls{fake.calls[0], fake.calls[1], fake.calls[2]};
          return open == c.child_open && opening.state() == c.child_state && handle_kept &&
                         calls == c.child_calls
                     ? 0
                     : 1;
        },
        kLongestWait);
    fake.go = true;
    opener.Join();
    EXPECT_EQ(status, 0) << "caught in " << name << " (-1: the child waited)";
    EXPECT_EQ(opening.state(), State::kOpen) << name;
  }
}

// A fork's hold says that an opening is under way, the fork waits for it,
// and new openings are held back until the hold is let go, but those of a
// thread that the forking thread needs.
TEST(LibraryOpeningTest, AHoldWaitsForTheOpeningUnderWayAndHoldsNewOnesBack) {
  FakeSteps under_way(kLoad);
  LibraryOpening opening(under_way.steps());
  BoundedThreads opener("the opening to end once let go");
  opener.Start([&opening] { EXPECT_TRUE(opening.Open()); });
  FinishedWithin("the opening to reach its loading", [&under_way] {
    while (!under_way.stopped) std::this_thread::yield();
  });
  EXPECT_FALSE(FinishedWithin("the hold, which waits for nothing",
                              [&opening] { return opening.HoldBack(); }));
  std::future<bool> wait = std::async(std::launch::async, [&opening, &under_way] {
    opening.AwaitNoneUnderWay();
    return under_way.calls[kSetUp] == 1;  // the fork would come here
  });
  wait.wait_for(std::chrono::milliseconds(200));  // a wait that does not wait ends meanwhile
  under_way.go = true;
  EXPECT_TRUE(FinishedWithin("the fork's wait to end", [&wait] { return wait.get(); }));
  opening.LetIn();
  opener.Join();

  // Nothing under way: the hold says so. An opening that starts meanwhile
  // waits until the hold is let go, and only for that.
  FakeSteps held(kNoStep);
  LibraryOpening later(held.steps());
  EXPECT_TRUE(later.HoldBack());
  std::future<bool> open = std::async(std::launch::async, [&later] { return later.Open(); });
  open.wait_for(std::chrono::milliseconds(200));  // an opening not held back starts meanwhile
  EXPECT_EQ(held.calls[kReserve], 0);
  EXPECT_EQ(later.state(), State::kNotYet);
  later.LetIn();
  EXPECT_TRUE(FinishedWithin("the opening let in", [&open] { return open.get(); }));
  EXPECT_EQ(held.calls[kReserve], 1);

  // A thread that the forking thread needs (one holding the interpreter
  // lock, which the forking thread takes back before it forks) opens it all
  // the same: held back, it would wait for the fork while the fork waited
  // for it.
  static thread_local bool needed = false;
  FakeSteps let_through(kNoStep);
  LibraryOpening needed_by_forker(let_through.steps(), [] { return needed; });
  EXPECT_TRUE(needed_by_forker.HoldBack());
  EXPECT_TRUE(FinishedWithin("the needed thread's opening", [&needed_by_forker] {
    needed = true;
    return needed_by_forker.Open();
  }));
  needed_by_forker.LetIn();
  EXPECT_EQ(let_through.calls[kReserve], 1);
}

// Threads that need the library at once open it once.
TEST(LibraryOpeningTest, OpensOnce) {
  FakeSteps fake(kNoStep);
  LibraryOpening opening(fake.steps());
  BoundedThreads threads("eight threads to open the library");
  for (int i = 0; i < 8; ++i) threads.Start([&opening] { EXPECT_TRUE(opening.Open()); });
  threads.Join();
  EXPECT_EQ(fake.calls[kLoad], 1);
  EXPECT_EQ(fake.calls[kSetUp], 1);
}

// A step that fails for now (it throws: no room, or a loading refused) is
// thrown by Open, and the next Open takes that step again, not those before
// it: a library loaded and not set up is set up again, never loaded again.
// A library that cannot be found, or lacks a routine, is missing for good.
TEST(LibraryOpeningTest, TakesAFailedStepAgainAndAMissingLibraryNever) {
  const struct {
    Step failing;
    bool for_good;  // missing (no handle, or no routine), not refused for now
    bool first_throws;
    State after_first;
    bool second_open;
    std::array<int, 3> calls;  // reserve, load, set up, after both
  } cases[] = {
      {kReserve, false, true, State::kNotYet, true, {2, 1, 1}},
      {kLoad, false, true, State::kNotYet, true, {2, 2, 1}},
      {kLoad, true, false, State::kMissing, false, {1, 1, 0}},
      {kSetUp, false, true, State::kNotYet, true, {1, 1, 2}},
      {kSetUp, true, false, State::kMissing, false, {1, 1, 1}},
  };
  for (const auto& c : cases) {
    const std::string name =
        std::string(kStepNames[c.failing]) + (c.for_good ? " missing" : " refused once");
    std::array<int, 3> calls{};
    int library = 0;
    // Whether a step fails: at its first call when refused, at every one
    // when missing.
    const auto fails = [&calls, &c](Step step) {
      ++calls[step];
      return c.failing == step && (c.for_good || calls[step] == 1);
    };
    LibraryOpening opening({[&fails] {
                              if (fails(kReserve)) throw std::runtime_error("no room");
                            },
                            [&fails, &library, &c]() -> void* {
                              if (!fails(kLoad)) return &library;
                              if (c.for_good) return nullptr;
                              throw std::runtime_error("refused");
                            },
                            [&fails, &c](void*) {
                              if (!fails(kSetUp)) return true;
                              if (c.for_good) return false;
                              throw std::runtime_error("not now");
                            }});
    bool first = false;
    bool thrown = false;
    try {
      first = opening.Open();
    } catch (const std::runtime_error&) {
      thrown = true;
    }
    EXPECT_EQ(thrown, c.first_throws) << name;
    EXPECT_FALSE(first) << name;
    EXPECT_EQ(opening.state(), c.after_first) << name;
    EXPECT_EQ(opening.Open(), c.second_open) << name;
    EXPECT_EQ(opening.state(), c.second_open ? State::kOpen : State::kMissing) << name;
    EXPECT_EQ(calls, c.calls) << name;
  }
}

}  // namespace

}  // namespace taviron
