#include "simulator/shot_loop.h"

#include <algorithm>
#include <random>
#include <utility>

#include "foundation/memory_budget.h"
#include "foundation/thread_storage.h"
#include "simulator/lapack_library.h"

namespace taviron {

namespace {

// Shots per chunk: enough that seeding a generator per chunk costs little,
// few enough that the threads finish close together.
int32_t ChunkSize(int32_t shots) { return std::clamp(shots / 128, 1, 8); }

int32_t ChunkCount(int32_t shots) {
  const int64_t size = ChunkSize(shots);
  return static_cast<int32_t>((std::max<int64_t>(shots, 0) + size - 1) / size);
}

void SeedChunk(std::mt19937& generator, uint64_t seed, int32_t chunk) {
  std::seed_seq sequence{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32),
                         static_cast<uint32_t>(chunk)};
  generator.seed(sequence);
}

UniformDrawSource DrawFrom(std::shared_ptr<std::mt19937> generator) {
  return [generator = std::move(generator)] {
    return std::uniform_real_distribution<double>(0.0, 1.0)(*generator);
  };
}

}  // namespace

ShotLoop::ShotLoop(const MpsState& start, const GateRecordList& records, int32_t shots,
                   uint64_t seed)
    : start_(start),
      records_(records),
      shots_(std::max(shots, 0)),
      chunk_size_(ChunkSize(shots)),
      chunk_count_(ChunkCount(shots)),
      seed_(seed) {}

namespace {

// Whether one more shot thread may start: a thread that starts short of
// memory can end the process as it first touches its thread-local storage
// (foundation/thread_storage.h), and each thread that starts takes room that
// the run may need for the linear algebra library. So a thread starts only
// with room for all it maps (its stack, its allocator arena, its storage for
// the library) beyond what the library still needs before the run can call
// it (its opening, a first buffer). A run short of room runs on fewer
// threads, down to its own; a later run with more room starts more.
bool RoomForOneMoreThread() {
  const double need = ThreadStartRoom() + LibraryThreadStorageRoom() + LibraryRoomStillNeeded();
  return CurrentMemoryBudget().bytes >= need;
}

// The shot threads to run on: the pool, with as many threads as the room
// allows up to the processors the process may use; nullptr when that is
// fewer than two (the run's own thread does as well).
ShotThreadPool* ShotThreads() {
  const int processors = ShotThreadPool::ProcessorLimit();
  if (processors < 2) return nullptr;
  ShotThreadPool& pool = ShotThreadPool::Instance();
  int threads = pool.thread_count();
  if (threads < processors) threads = pool.StartThreads(processors, &RoomForOneMoreThread);
  return threads > 1 ? &pool : nullptr;
}

}  // namespace

std::unique_ptr<MpsState> ShotLoop::Run(const ShotSink& append) {
  ShotThreadPool* pool = chunk_count_ > 1 ? ShotThreads() : nullptr;
  if (pool && !pool->Offer(*this)) pool = nullptr;
  if (pool) {
    // Taken off offer however HandOn ends: the threads inside use this loop.
    struct Withdrawal {
      ShotThreadPool& pool;
      ShotLoop& loop;
      ~Withdrawal() { pool.Withdraw(loop); }
    } withdrawal{*pool, *this};
    try {
      HandOn(append);
    } catch (...) {
      Fail(std::current_exception());
      throw;
    }
  }
  // Every chunk claimed so far is done: hand those shots on, then run the
  // chunks that no thread claimed (all of them without the pool; the rest
  // when the pool stopped) here.
  while (HandOnReady(append)) {
  }
  RethrowFailure();
  RunChunks(false, &append);
  RethrowFailure();
  return std::move(kept_);
}

bool ShotLoop::WantsHelp() const {
  return !failed_ && !stopping_ && next_chunk_.load() < chunk_count_;
}

void ShotLoop::Participate() noexcept { RunChunks(true, nullptr); }

void ShotLoop::PoolStopping() noexcept {
  stopping_ = true;
  std::lock_guard<std::mutex> lock(mutex_);
  ready_.notify_all();
}

void ShotLoop::RunChunks(bool pool_thread, const ShotSink* direct) noexcept {
  try {
    std::unique_ptr<MpsState> work;
    std::shared_ptr<std::mt19937> generator;
    bool pristine = false;  // work is a copy of start_ that no shot has run on
    for (;;) {
      if (failed_ || (pool_thread && stopping_)) return;
      const int32_t chunk = next_chunk_.fetch_add(1);
      if (chunk >= chunk_count_) return;
      if (!work) {
        work = std::make_unique<MpsState>(start_);
        generator = std::make_shared<std::mt19937>();
        work->SetUniformDraw(DrawFrom(generator));
        pristine = true;
      }
      SeedChunk(*generator, seed_, chunk);
      const int64_t first = int64_t{chunk} * chunk_size_;
      const int64_t end = std::min<int64_t>(shots_, first + chunk_size_);
      for (int64_t shot = first; shot < end; ++shot) {
        if (failed_) return;
        if (!pristine) {
          UniformDrawSource draw = work->TakeUniformDraw();
          *work = start_;
          work->SetUniformDraw(std::move(draw));
        }
        pristine = false;
        // The threads only read the records; the last shot alone writes
        // their times.
        work->SetStampsTimes(shot + 1 == shots_);
        work->ExecuteInstructions(true, records_);
        Deliver(static_cast<int32_t>(shot), work->GetShotBits(), direct);
        if (shot + 1 == shots_) {
          std::lock_guard<std::mutex> lock(mutex_);
          kept_ = std::move(work);
          return;
        }
      }
    }
  } catch (...) {
    Fail(std::current_exception());
  }
}

void ShotLoop::HandOn(const ShotSink& append) {
  std::vector<std::string> batch;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ready_.wait(lock, [this] { return handed_ == shots_ || NextIsDone() || failed_ || stopping_; });
    TakeDone(batch);
    if (batch.empty()) return;
    lock.unlock();
    for (std::string& bits : batch) append(std::move(bits));
    batch.clear();
    lock.lock();
  }
}

bool ShotLoop::HandOnReady(const ShotSink& append) {
  std::vector<std::string> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    TakeDone(batch);
  }
  for (std::string& bits : batch) append(std::move(bits));
  return !batch.empty();
}

void ShotLoop::Deliver(int32_t shot, std::string bits, const ShotSink* direct) {
  if (direct) {
    (*direct)(std::move(bits));
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  done_.emplace(shot, std::move(bits));
  if (shot == handed_) ready_.notify_one();
}

bool ShotLoop::NextIsDone() const { return !done_.empty() && done_.begin()->first == handed_; }

void ShotLoop::TakeDone(std::vector<std::string>& batch) {
  while (NextIsDone()) {
    batch.push_back(std::move(done_.begin()->second));
    done_.erase(done_.begin());
    ++handed_;
  }
}

void ShotLoop::Fail(std::exception_ptr error) noexcept {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!failure_) failure_ = std::move(error);
  failed_ = true;
  ready_.notify_all();
}

void ShotLoop::RethrowFailure() {
  std::exception_ptr failure;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    failure = failure_;
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace taviron
