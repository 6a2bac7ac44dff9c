/*
 * Runs a library's opening once per process, through an atomic word that carries a fork generation
 * and a step, and lets a fork hold new openings back. A thread claims the word by compare-exchange
 * and runs the reserve, load and set_up steps, storing each step as it goes, while other threads
 * sleep and look again. A word from another generation is read through Settled. Holds are counted
 * in holds_, generation in the high half and count in the low, by HoldBack and LetIn.
 */
#include "simulator/library_opening.h"

#include <chrono>
#include <thread>
#include <utility>

#include "foundation/fork_lock_registry.h"

namespace taviron {

namespace {

// How long a thread that waits for another's opening, or for a fork's hold
// to end, sleeps between looks: an opening takes milliseconds, and is made
// once per process.
constexpr std::chrono::microseconds kPause{500};

// The low half of the holds' word: the count.
constexpr uint64_t kCountMask = 0xffffffffu;

}  // namespace

LibraryOpening::LibraryOpening(Steps steps, std::function<bool()> needed_by_forker)
    : steps_(std::move(steps)), needed_by_forker_(std::move(needed_by_forker)) {}

// A step left by another generation is read anew: reserving becomes not yet, so the opening starts
// over; loading becomes cut off, so Open gives false; setting up becomes loaded, so only set_up
// runs again on the stored handle.
LibraryOpening::Step LibraryOpening::Settled(uint64_t word, uint64_t generation) {
  const Step step = StepOf(word);
  if (GenerationOf(word) == generation) return step;
  switch (step) {
    case kReserving:
      return kNotYetStep;
    case kLoading:
      return kCutOffStep;
    case kSettingUp:
      return kLoaded;
    default:
      return step;
  }
}

// A count from another generation is no hold. needed_by_forker_ returning true lets the opening
// through despite a hold.
bool LibraryOpening::HeldBack() const {
  const uint64_t holds = holds_.load();
  return (holds >> 32) == ForkGeneration() && (holds & kCountMask) != 0 &&
         !(needed_by_forker_ && needed_by_forker_());
}

bool LibraryOpening::Claim(uint64_t from, uint64_t to) {
  if (HeldBack() || !word_.compare_exchange_strong(from, to)) return false;
  // A fork that began to hold openings back meanwhile has either seen this
  // claim, and waits for the opening, or is seen here, and goes first.
  if (!HeldBack()) return true;
  // The claim is undone by restoring the word the fork saw; Open then sleeps and tries again.
  word_.store(from);
  return false;
}

bool LibraryOpening::Open() {
  for (;;) {
    const uint64_t word = word_.load();
    if (StepOf(word) == kOpenStep) return true;
    const uint64_t generation = ForkGeneration();
    switch (Settled(word, generation)) {
      case kOpenStep:
        return true;
      case kMissingStep:
      case kCutOffStep:
        return false;
      case kNotYetStep:
        if (Claim(word, Word(generation, kReserving))) return OpenFromReserving(generation);
        break;
      case kLoaded:
        if (Claim(word, Word(generation, kSettingUp))) return SetUp(generation);
        break;
      case kReserving:
      case kLoading:
      case kSettingUp:
        break;  // another thread of this process opens it
    }
    std::this_thread::sleep_for(kPause);
  }
}

bool LibraryOpening::OpenFromReserving(uint64_t generation) {
  void* handle = nullptr;
  // If reserve or load throws, the word goes back to not yet so a later call can retry, and the
  // exception passes on.
  try {
    steps_.reserve();
    word_.store(Word(generation, kLoading));
    handle = steps_.load();
  } catch (...) {
    word_.store(Word(generation, kNotYetStep));
    throw;
  }
  // A null handle is final for this generation: every later Open gives false.
  if (handle == nullptr) {
    word_.store(Word(generation, kMissingStep));
    return false;
  }
  // The handle is stored before the step becomes setting up, so a thread that later claims setting
  // up from loaded finds it.
  handle_.store(handle);
  word_.store(Word(generation, kSettingUp));
  return SetUp(generation);
}

bool LibraryOpening::SetUp(uint64_t generation) {
  bool ready = false;
  try {
    ready = steps_.set_up(handle_.load());
  } catch (...) {
    // A throwing set_up leaves the word at loaded, so the next Open reruns set_up alone with the
    // handle already loaded.
    word_.store(Word(generation, kLoaded));
    throw;
  }
  word_.store(Word(generation, ready ? kOpenStep : kMissingStep));
  return ready;
}

LibraryOpening::State LibraryOpening::state() const {
  switch (Settled(word_.load(), ForkGeneration())) {
    case kNotYetStep:
    case kLoaded:
      return State::kNotYet;
    case kReserving:
    case kLoading:
    case kSettingUp:
      return State::kUnderWay;
    case kOpenStep:
      return State::kOpen;
    case kMissingStep:
      return State::kMissing;
    case kCutOffStep:
      return State::kCutOff;
  }
  return State::kNotYet;
}

// The hold counts from 1 again when the stored count is of another generation. False tells the
// caller that an opening is under way, which AwaitNoneUnderWay waits out.
bool LibraryOpening::HoldBack() {
  uint64_t holds = holds_.load();
  uint64_t counted = 0;
  do {
    const uint64_t generation = ForkGeneration();
    const uint64_t count = (holds >> 32) == generation ? holds & kCountMask : 0;
    counted = generation << 32 | (count + 1);
  } while (!holds_.compare_exchange_weak(holds, counted));
  return state() != State::kUnderWay;
}

void LibraryOpening::AwaitNoneUnderWay() const {
  while (state() == State::kUnderWay) std::this_thread::sleep_for(kPause);
}

// A hold is released only when it is of this generation and the count is above 0; a stale count is
// left alone, as it already counts as none.
void LibraryOpening::LetIn() {
  uint64_t holds = holds_.load();
  while ((holds >> 32) == ForkGeneration() && (holds & kCountMask) != 0 &&
         !holds_.compare_exchange_weak(holds, holds - 1)) {
  }
}

}  // namespace taviron
