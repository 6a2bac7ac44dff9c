/*
 * Enter and Leave keep every count under one mutex: Enter waits while a fork holds calls back,
 * refreshes the free buffers, and admits a call at once when it can make the library map nothing;
 * otherwise it checks the room for the buffers and thread storage, then admits, throws, or waits
 * on `left_` until a call leaves. HoldBack, AwaitNoCallInside and LetIn serve a fork hook, while
 * HoldAllUntilNoCallInside and ForgetCallsOfParent run around a fork, the latter in the child.
 */
#include "simulator/library_seats.h"

#include <algorithm>
#include <utility>

namespace taviron {

namespace {

const char* const kBufferName = "The buffer of the linear algebra library";
const char* const kThreadBlockName = "The thread-local storage of the linear algebra library";

}  // namespace

LibrarySeats::LibrarySeats(Sizes sizes, std::function<MemoryBudget()> room,
                           std::function<int()> buffers, std::function<bool()> claim_thread_block,
                           std::function<bool()> needed_by_forker)
    : sizes_(sizes),
      room_(std::move(room)),
      mapped_(std::move(buffers)),
      claim_(std::move(claim_thread_block)),
      needed_by_forker_(std::move(needed_by_forker)),
      taken_for_good_(mapped_()) {}

bool LibrarySeats::HeldBack() const {
  if (fork_holds_ > 0) return true;
  // A fork handler's hold stops every thread; a hook's hold lets through a thread that the forker
  // needs.
  return hook_holds_ > 0 && !(needed_by_forker_ && needed_by_forker_());
}

void LibrarySeats::RefreshBuffers() {
  // Below the known free buffers no call can make the library map, so the table is read only once
  // the calls inside reach them; max keeps the count from falling, as the library never unmaps.
  if (inside_ >= buffers_) buffers_ = std::max(buffers_, mapped_() - taken_for_good_);
}

LibrarySeats::Ticket LibrarySeats::Enter(bool first_of_thread) {
  const double block = first_of_thread ? sizes_.thread_block : 0;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (HeldBack()) {
      ++held_back_;
      left_.wait(lock);
      --held_back_;
      continue;
    }
    RefreshBuffers();
    // The buffers the library could map while this call is inside: one for
    // each call beyond the free ones, should all hold one at once.
    const int unmapped = std::max(0, inside_ + 1 - buffers_);
    if (unmapped == 0 && block == 0) {
      ++inside_;
      return Ticket{};
    }
    const double need =
        promised_ + block + (unmapped > 0 ? unmapped * sizes_.buffer + sizes_.margin : 0);
    const MemoryBudget room = room_();
    if (need <= room.bytes) {
      // A claimed block is already allocated and counted by the room, so promised_ leaves it out.
      const bool claimed = block > 0 && claim_ && claim_();
      ++inside_;
      if (claimed) return Ticket{false, true};
      promised_ += block;
      return Ticket{block > 0, false};
    }
    // Without a buffer to map, only the thread storage lacks room, and waiting cannot make it.
    if (unmapped == 0) throw BeyondBudget(kThreadBlockName, need, room);
    if (inside_ == 0) throw BeyondBudget(kBufferName, need, room);
    left_.wait(lock);
  }
}

void LibrarySeats::Leave(const Ticket& ticket) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    --inside_;
    // The storage is allocated by now, and counted in the room.
    if (ticket.thread_block) promised_ -= sizes_.thread_block;
  }
  left_.notify_all();
}

int LibrarySeats::inside() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return inside_;
}

int LibrarySeats::buffers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::max(buffers_, mapped_() - taken_for_good_);
}

bool LibrarySeats::holding_back() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return fork_holds_ + hook_holds_ > 0;
}

int LibrarySeats::held_back() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return held_back_;
}

bool LibrarySeats::HoldBack() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++hook_holds_;
  return inside_ == 0;
}

void LibrarySeats::AwaitNoCallInside() {
  std::unique_lock<std::mutex> lock(mutex_);
  left_.wait(lock, [this] { return inside_ == 0; });
}

void LibrarySeats::LetIn() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (hook_holds_ > 0) --hook_holds_;
  }
  left_.notify_all();
}

void LibrarySeats::HoldAllUntilNoCallInside(std::unique_lock<std::mutex>& lock) {
  ++fork_holds_;
  left_.wait(lock, [this] { return inside_ == 0; });
  --fork_holds_;
  // The calls held back wake to the mutex, which they get once the fork is
  // done.
  left_.notify_all();
}

void LibrarySeats::ForgetCallsOfParent() {
  // Buffers held by the parent's calls are never given back here, so they stay out of the free
  // count.
  taken_for_good_ += inside_;
  buffers_ = 0;
  inside_ = 0;
  promised_ = 0;
  fork_holds_ = 0;
  hook_holds_ = 0;
  held_back_ = 0;
}

}  // namespace taviron
