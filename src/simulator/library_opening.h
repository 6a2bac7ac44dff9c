#ifndef TAVIRON_SIMULATOR_LIBRARY_OPENING_H
#define TAVIRON_SIMULATOR_LIBRARY_OPENING_H

#include <atomic>
#include <cstdint>
#include <functional>

namespace taviron {

// The one opening of a library that the process loads at its first use,
// by whichever thread needs it first, while other threads that need it
// wait. A fork may come at any moment of it, and leaves the child only the
// thread that forked: a child waiting there for the opening thread would
// wait for ever, as it would on the guard of a function-local static that
// the opening thread was making. So the opening is one atomic word, which
// holds its step and the fork generation (ForkGeneration) of the process
// whose thread took that step, and a child that finds a step under way in
// an ancestor process goes on from what that step leaves:
//
//   caught while              the child
//   reserving (room checked)  opens the library itself
//   loading                   never calls it (cut off): the loader's records
//                             of the library, and the library's own set-up,
//                             may be half made there; its callers take their
//                             slower methods
//   setting up                sets the loaded library up itself
//
// A fork that can wait before it starts (Python's fork hook, which runs
// before the C library's fork handlers) holds new openings back (HoldBack)
// and waits for the one under way, so that its child finds the library
// open or not yet opened. The fork handlers themselves cannot wait for it:
// loading the library registers the library's own fork handler, which
// waits for the C library's fork lock, held while they run.
class LibraryOpening {
 public:
  struct Steps {
    // Checks that the process has room for the library; throws when it
    // has not (the next Open tries again).
    std::function<void()> reserve;
    // Loads the library: its handle, or null when it cannot be found
    // (missing for good); throws when the loading was refused (the next Open
    // tries again).
    std::function<void*()> load;
    // Makes the loaded library ready for calls; false when it lacks what
    // they need (missing for good); throws when it cannot now (the next Open
    // tries again). Runs again where a fork caught it part way.
    std::function<bool(void*)> set_up;
  };

  enum class State {
    kNotYet,    // never opened, or refused for now (tried again by the next Open)
    kUnderWay,  // a thread of this process is opening it
    kOpen,
    kMissing,  // it cannot be found, or lacks what the calls need
    kCutOff,   // a fork caught its loading: never called in this process
  };

  // `needed_by_forker`, when given, says whether the calling thread holds
  // what a forking thread takes back before it forks (the interpreter lock):
  // such a thread opens the library while a fork holds openings back, since
  // holding it back would leave both threads waiting for ever, and the hold
  // waits for its opening as for any under way.
  explicit LibraryOpening(Steps steps, std::function<bool()> needed_by_forker = {});
  LibraryOpening(const LibraryOpening&) = delete;
  LibraryOpening& operator=(const LibraryOpening&) = delete;

  // True once the library is open: the first call opens it (what a step
  // throws is thrown here), later ones wait while another thread of this
  // process opens it or a fork holds new openings back. False when it is
  // missing or cut off.
  bool Open();
  // The handle that the load step gave, once the library is open.
  void* handle() const { return handle_.load(); }
  State state() const;

  // Before a fork: holds new openings back until LetIn (but those of
  // threads that the forking thread needs), and says whether no opening is
  // under way; when one is, the fork waits for it (AwaitNoneUnderWay)
  // before it forks. Each HoldBack is followed by one LetIn in the process
  // that called it; a child starts without holds.
  [[nodiscard]] bool HoldBack();
  void AwaitNoneUnderWay() const;
  void LetIn();

 private:
  // A step, together with the fork generation of the process whose thread
  // took it, in one word.
  enum Step : uint64_t {
    kNotYetStep,
    kReserving,
    kLoading,
    kLoaded,  // loaded, not set up: refused for now, or caught by a fork
    kSettingUp,
    kOpenStep,
    kMissingStep,
    kCutOffStep,
  };
  static constexpr int kStepBits = 3;
  static uint64_t Word(uint64_t generation, Step step) { return generation << kStepBits | step; }
  static Step StepOf(uint64_t word) { return static_cast<Step>(word & ((uint64_t{1} << kStepBits) - 1)); }
  static uint64_t GenerationOf(uint64_t word) { return word >> kStepBits; }

  // The step that this process goes on from: a step that a thread of an
  // ancestor process had under way becomes the one its table above names.
  static Step Settled(uint64_t word, uint64_t generation);
  // Whether a fork holds the calling thread's new opening back.
  bool HeldBack() const;
  // Takes `from` on to `to` for the calling thread; false when another
  // thread took it first or a fork holds openings back.
  bool Claim(uint64_t from, uint64_t to);
  bool OpenFromReserving(uint64_t generation);
  bool SetUp(uint64_t generation);

  const Steps steps_;
  const std::function<bool()> needed_by_forker_;
  std::atomic<uint64_t> word_{0};
  std::atomic<void*> handle_{nullptr};
  // The forks that hold openings back now, with the fork generation of the
  // process they were counted in (a child's count starts at 0): the
  // generation in the high half, the count in the low half.
  std::atomic<uint64_t> holds_{0};
};

}  // namespace taviron

#endif
