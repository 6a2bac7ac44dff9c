#include "simulator/shot_thread_pool.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/testing/forked_child.h"
#include "foundation/testing/hang_guard.h"
#include "simulator/testing/process_threads.h"

namespace taviron {

namespace {

// How long a test waits for the pool's threads (they take milliseconds),
// and a forked child for its own, before it calls the wait a hang.
const std::chrono::seconds kWaitLimit = HangGuard(std::chrono::seconds(60));

// What the threads inside every work of one test have in common: how many
// are inside now, the most at one time, and a latch that holds each thread
// inside until `target` threads are in at once (or the limit passes).
struct Crowd {
  std::mutex mutex;
  std::condition_variable changed;
  int target = 0;
  int inside = 0;
  int peak = 0;
  bool released = false;
  int most_threads = 0;  // threads of the process, seen from inside

  void Enter() {
    std::unique_lock<std::mutex> lock(mutex);
    peak = std::max(peak, ++inside);
    most_threads = std::max(most_threads, ThreadCount());
    if (inside >= target) released = true;
    changed.notify_all();
    changed.wait_for(lock, kWaitLimit, [this] { return released; });
    --inside;
  }
};

// Work that wants `joins` threads, one after another or at once.
class CrowdWork : public PoolWork {
 public:
  CrowdWork(Crowd& crowd, int joins) : crowd_(crowd), left_(joins) {}
  bool WantsHelp() const override { return left_.load() > 0; }
  void Participate() noexcept override {
    if (left_.fetch_sub(1) <= 0) return;
    crowd_.Enter();
    done_.fetch_add(1);
  }
  void PoolStopping() noexcept override {}
  int done() const { return done_.load(); }

 private:
  Crowd& crowd_;
  std::atomic<int> left_;
  std::atomic<int> done_{0};
};

bool Always() { return true; }

// The pool of the process, with a thread per processor it may use.
ShotThreadPool& FullPool() {
  ShotThreadPool& pool = ShotThreadPool::Instance();
  pool.StartThreads(ShotThreadPool::ProcessorLimit(), &Always);
  return pool;
}

// Returns once every thread of the pool has started and waits for work, as
// each must before a fork: a thread still starting may hold a lock of the
// allocator, which the sanitizers' allocators do not take across fork as
// the C library's does, and the child would wait for it for ever.
void AwaitIdle(const ShotThreadPool& pool) {
  const auto limit = std::chrono::steady_clock::now() + kWaitLimit;
  while (pool.idle_threads() < pool.thread_count()) {
    ASSERT_LT(std::chrono::steady_clock::now(), limit) << "pool threads never all waiting";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

TEST(ShotThreadPoolTest, HasAThreadPerProcessorThisProcessMayUse) {
  cpu_set_t set;
  CPU_ZERO(&set);
  ASSERT_EQ(sched_getaffinity(0, sizeof(set), &set), 0);
  EXPECT_EQ(ShotThreadPool::ProcessorLimit(), CPU_COUNT(&set));
  EXPECT_EQ(FullPool().thread_count(), ShotThreadPool::ProcessorLimit());
  EXPECT_EQ(&ShotThreadPool::Instance(), &ShotThreadPool::Instance());
  // Asked again, it starts none beyond them.
  EXPECT_EQ(FullPool().thread_count(), ShotThreadPool::ProcessorLimit());
}

// A pool starts threads one at a time while the room allows, keeps them,
// and starts more when asked again with more room: in a child made by fork,
// whose pool starts empty.
TEST(ShotThreadPoolTest, StartsAsManyThreadsAsTheRoomAllowsAndMoreLater) {
  if (kUnderThreadSanitizer) GTEST_SKIP() << "threads in a forked child";
  AwaitIdle(FullPool());  // the parent's, which the child does not have
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    alarm(static_cast<unsigned>(kWaitLimit.count()));  // a hang ends the child by SIGALRM
    ShotThreadPool& pool = ShotThreadPool::Instance();
    const int before = ThreadCount();
    int asked = 0;
    const auto room_for_two = [&asked] { return ++asked <= 2; };
    const bool empty = pool.thread_count() == 0;
    const bool two = pool.StartThreads(8, room_for_two) == 2 && asked == 3;
    const bool none_without_room = pool.StartThreads(8, [] { return false; }) == 2;
    const bool none_beyond_wanted = pool.StartThreads(2, &Always) == 2;
    const bool more_later = pool.StartThreads(5, &Always) == 5 && ThreadCount() == before + 5;
    _exit(empty && two && none_without_room && none_beyond_wanted && more_later ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Callers on several threads offer work at once, together wanting far more
// threads than the pool has: every pool thread is inside work at one time,
// never more, and no thread is made beyond the pool's and the callers'.
TEST(ShotThreadPoolTest, WorkOfManyCallersKeepsEveryThreadBusyWithoutMore) {
  ShotThreadPool& pool = FullPool();
  const int threads = pool.thread_count();
  const int callers = 3;
  const int before = ThreadCount();
  Crowd crowd;
  crowd.target = threads;
  std::vector<std::unique_ptr<CrowdWork>> works;
  for (int i = 0; i < callers; ++i) works.push_back(std::make_unique<CrowdWork>(crowd, 2 * threads));
  std::vector<std::thread> offering;
  for (int i = 0; i < callers; ++i) {
    offering.emplace_back([&pool, &works, i] {
      ASSERT_TRUE(pool.Offer(*works[static_cast<size_t>(i)]));
      while (works[static_cast<size_t>(i)]->WantsHelp()) std::this_thread::yield();
      pool.Withdraw(*works[static_cast<size_t>(i)]);
    });
  }
  for (std::thread& t : offering) t.join();
  EXPECT_EQ(crowd.peak, threads);
  EXPECT_LE(pool.peak_busy(), threads);
  EXPECT_LE(crowd.most_threads, before + callers);
  for (const auto& work : works) EXPECT_EQ(work->done(), 2 * threads);
  EXPECT_EQ(pool.busy(), 0);
}

// A child made by fork has none of its parent's threads: it starts a pool of
// its own, which runs its work.
TEST(ShotThreadPoolTest, AForkedChildStartsAPoolOfItsOwn) {
  ShotThreadPool& parent = FullPool();
  AwaitIdle(parent);
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    alarm(static_cast<unsigned>(kWaitLimit.count()));  // a hang ends the child by SIGALRM
    ShotThreadPool& own = FullPool();
    Crowd crowd;
    crowd.target = own.thread_count();
    CrowdWork work(crowd, own.thread_count());
    bool ran = &own != &parent && own.Offer(work);
    while (ran && work.WantsHelp()) std::this_thread::yield();
    if (ran) own.Withdraw(work);
    _exit(ran && work.done() == own.thread_count() && crowd.peak == own.thread_count() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace

}  // namespace taviron
