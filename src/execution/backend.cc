#include "execution/backend.h"

#include <new>
#include <string>
#include <system_error>
#include <utility>

#include "execution/job.h"
#include "execution/job_status.h"
#include "execution/result.h"
#include "foundation/memory_budget.h"
#include "foundation/thread_storage.h"

namespace taviron {

BackendV2::BackendV2()
    : queue_(std::make_shared<WorkQueue>()), worker_generation_(ForkGeneration()) {
  StartWorkerLocked();  // nothing else sees the backend yet
}

BackendV2::~BackendV2() { StopWorker(); }

void BackendV2::StartWorkerLocked() {
  // The handle is made before the thread: a thread started into a handle
  // that then cannot be allocated would end the process as it is dropped.
  auto worker = std::make_unique<std::thread>();
  try {
    *worker = StartThreadWithClaimedStorage([queue = queue_] { WorkerLoop(queue); });
  } catch (const std::system_error& error) {
    RefuseThreadStartShortOfRoom(error, "Starting the backend's worker thread");
    throw;
  }
  worker_ = std::move(worker);
}

std::shared_ptr<BackendV2::WorkQueue> BackendV2::QueueOfThisProcessLocked(
    bool start_worker, TaskList& let_go) {
  if (worker_generation_ != ForkGeneration()) {
    // The worker's thread exists only in the process that started it. Its
    // handle is neither joined nor detached (here it may name a thread that
    // took over its slot) nor destroyed (a joinable handle's destruction
    // ends the process): it is left as it is.
    static_cast<void>(worker_.release());
    // A fresh queue for the tasks to come. A backend being stopped needs
    // none, and goes on with the inherited one (its mutex is free here)
    // when memory has run out: stopping never fails.
    std::shared_ptr<WorkQueue> fresh;
    try {
      fresh = std::make_shared<WorkQueue>();
    } catch (const std::bad_alloc&) {
      if (start_worker) throw;
      fresh = queue_;
    }
    const std::shared_ptr<WorkQueue> inherited = std::exchange(queue_, std::move(fresh));
    worker_generation_ = ForkGeneration();
    std::shared_ptr<JobV1> running;
    {
      // Free in the child: the fork handlers held it across the fork.
      std::lock_guard<std::mutex> lock(inherited->mutex);
      let_go.swap(inherited->tasks);
      running = inherited->running.lock();
      queue_->stop = inherited->stop.load();
    }
    for (ExecutionTask& task : let_go) task.job->cancel();
    if (running && running->status() == JobStatus::RUNNING) {
      if (const std::shared_ptr<Result> result = running->result()) {
        result->Fail(kRanInParentReason);
      }
      running->SetStatus(JobStatus::ERROR);
    }
    // `inherited` stays alive through the parent's worker's hold, which no
    // thread here lets go: its condition variable is never destroyed.
  }
  if (start_worker && !worker_ && !queue_->stop) StartWorkerLocked();
  return queue_;
}

void BackendV2::TakeOverAfterFork() {
  TaskList let_go;  // let go after the guard is released
  std::lock_guard<std::mutex> guard(state_mutex_);
  QueueOfThisProcessLocked(false, let_go);
}

void BackendV2::StopAndWake(WorkQueue& queue) {
  queue.stop = true;
  // Woken under the mutex, so a worker that has just found the queue empty
  // and not yet started to wait cannot miss it.
  std::lock_guard<std::mutex> lock(queue.mutex);
  queue.wake.notify_all();
}

void BackendV2::RequestStop() {
  TaskList let_go;
  std::lock_guard<std::mutex> guard(state_mutex_);
  StopAndWake(*QueueOfThisProcessLocked(false, let_go));
}

void BackendV2::StopWorker() {
  // Declared before the guards so that the tasks are let go after they are
  // released: each holds a job, which may be the last holder of a backend.
  TaskList dropped;
  std::lock_guard<std::mutex> one_at_a_time(stop_mutex_);
  std::shared_ptr<WorkQueue> queue;
  std::unique_ptr<std::thread> worker;
  {
    std::lock_guard<std::mutex> guard(state_mutex_);
    queue = QueueOfThisProcessLocked(false, dropped);
    StopAndWake(*queue);  // stopped before worker_ is empty: no run starts another
    worker = std::move(worker_);
  }
  if (!worker) return;
  if (worker->get_id() == std::this_thread::get_id()) {
    // The last holder was let go by the worker itself, which ends right
    // after without touching this backend again.
    worker->detach();
  } else {
    worker->join();
  }
  std::lock_guard<std::mutex> lock(queue->mutex);
  dropped.splice(dropped.end(), queue->tasks);
}

void BackendV2::WorkerLoop(std::shared_ptr<WorkQueue> queue) {
  for (;;) {
    if (queue->stop) return;
    ExecutionTask task;
    {
      std::unique_lock<std::mutex> lock(queue->mutex);
      queue->wake.wait(lock, [&] { return !queue->tasks.empty() || queue->stop; });
      if (queue->stop) return;
      task = std::move(queue->tasks.front());
      queue->tasks.pop_front();
      queue->running = task.job;
    }
    RunTask(task);
    {
      std::lock_guard<std::mutex> lock(queue->mutex);
      queue->running.reset();
    }
    // Letting the task go may release the last hold on the backend; its
    // destructor then detaches this thread, which touches only `queue`.
    task = ExecutionTask();
  }
}

namespace {

// Whatever a shot throws (memory exhausted, a failing sink) ends the job in
// ERROR, its Result keeping the shots so far, not complete and without
// state, and giving a reason to the readouts: `reason` followed by
// `detail`, or, when memory ran out (`reason` null) or runs out for the
// text of the reason, the fixed reason that memory ran out. The worker goes
// on with the next task.
void FailTask(ExecutionTask& task, const char* reason, const char* detail = "") noexcept {
  if (const std::shared_ptr<Result> result = task.job->result()) {
    try {
      if (reason == nullptr) {
        result->FailForLackOfMemory();
      } else {
        result->Fail(std::string(reason) + detail);
      }
    } catch (const std::exception&) {
      result->FailForLackOfMemory();
    }
  }
  task.job->SetStatus(JobStatus::ERROR);
}

}  // namespace

void BackendV2::RunTask(ExecutionTask& task) {
  try {
    if (!task.job->StartUnlessCancelled()) return;  // cancelled while queued
    const std::shared_ptr<Result> result = task.job->result();
    if (!result) {
      task.job->SetStatus(JobStatus::ERROR);
      return;
    }
    ExecuteJob(task.snapshot, *task.job, *result, false, task.sink);
  } catch (const MemoryBudgetError& error) {  // says how memory ran out
    FailTask(task, "The job failed: ", error.what());
  } catch (const std::bad_alloc&) {
    FailTask(task, nullptr);
  } catch (const std::exception& error) {
    FailTask(task, "The job failed: ", error.what());
  } catch (...) {
    FailTask(task, "The job failed.");
  }
}

}  // namespace taviron
