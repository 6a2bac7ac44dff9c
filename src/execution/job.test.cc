#include "execution/job.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "execution/result.h"
#include "execution/testing/execution_helpers.h"
#include "foundation/exceptions.h"

namespace taviron {

namespace {

const std::vector<JobStatus> kAllStatuses = {
    JobStatus::INITIALIZING, JobStatus::QUEUED, JobStatus::VALIDATING, JobStatus::RUNNING,
    JobStatus::CANCELLED,    JobStatus::DONE,   JobStatus::ERROR};

TEST(JobTest, ConstructedJobHasOnlyItsId) {
  JobV1 job("42");
  EXPECT_EQ(job.job_id(), "42");
  EXPECT_EQ(job.status(), JobStatus::INITIALIZING);
  EXPECT_FALSE(job.done());
  EXPECT_FALSE(job.running());
  EXPECT_FALSE(job.cancelled());
  EXPECT_FALSE(job.in_final_state());
  EXPECT_EQ(job.result(), nullptr);
  EXPECT_EQ(job.backend(), nullptr);
  EXPECT_EQ(job.version, 1);
  EXPECT_TRUE(job._async);
  try {
    job.submit();
    ADD_FAILURE() << "submit returned";
  } catch (const NotImplemented& error) {
    EXPECT_STREQ(error.what(), "Function 'JobV1::submit' is not implemented.");
  }
}

TEST(JobTest, PredicatesAndCancelFollowTheStatus) {
  for (JobStatus status : kAllStatuses) {
    JobV1 job("1");
    job.SetStatus(status);
    const bool final_state = status == JobStatus::CANCELLED || status == JobStatus::DONE ||
                             status == JobStatus::ERROR;
    EXPECT_EQ(job.in_final_state(), final_state) << static_cast<int>(status);
    EXPECT_EQ(job.done(), status == JobStatus::DONE);
    EXPECT_EQ(job.running(), status == JobStatus::RUNNING);
    job.cancel();
    const bool cancellable = status == JobStatus::INITIALIZING ||
                             status == JobStatus::QUEUED || status == JobStatus::VALIDATING;
    EXPECT_EQ(job.status(), cancellable ? JobStatus::CANCELLED : status)
        << static_cast<int>(status);
    EXPECT_EQ(job.cancelled(), cancellable || status == JobStatus::CANCELLED);
  }
}

TEST(JobTest, StartsUnlessCancelled) {
  JobV1 queued("1");
  queued.SetStatus(JobStatus::QUEUED);
  EXPECT_TRUE(queued.StartUnlessCancelled());
  EXPECT_EQ(queued.status(), JobStatus::RUNNING);
  JobV1 cancelled("2");
  cancelled.cancel();
  EXPECT_FALSE(cancelled.StartUnlessCancelled());
  EXPECT_EQ(cancelled.status(), JobStatus::CANCELLED);
}

TEST(JobTest, WaitOnAFinalJobCallsBackOnceWithTheJobItself) {
  auto job = std::make_shared<JobV1>("7");
  job->SetStatus(JobStatus::DONE);
  std::vector<JobStatus> seen;
  job->wait_for_final_state(0, 0, std::make_shared<FunctionCallback>(
                                      [&](const std::string& id, JobStatus status, JobV1& same) {
                                        EXPECT_EQ(id, "7");
                                        EXPECT_EQ(&same, job.get());
                                        seen.push_back(status);
                                      }));
  EXPECT_EQ(seen, std::vector<JobStatus>{JobStatus::DONE});
  // Without a callback the wait simply returns.
  job->wait_for_final_state(0, 0, nullptr);
}

TEST(JobTest, WaitSeesTheFinalStateThatAnotherThreadSets) {
  auto job = std::make_shared<JobV1>("8");
  job->SetStatus(JobStatus::RUNNING);
  std::atomic<bool> polled{false};
  std::thread finisher([&] {
    WaitUntil([&] { return polled.load(); });
    job->SetStatus(JobStatus::DONE);
  });
  std::vector<JobStatus> seen;
  job->wait_for_final_state(
      0, 0, std::make_shared<FunctionCallback>([&](const std::string&, JobStatus status, JobV1&) {
        if (seen.empty() || seen.back() != status) seen.push_back(status);
        polled = true;
      }));
  finisher.join();
  EXPECT_EQ(seen, (std::vector<JobStatus>{JobStatus::RUNNING, JobStatus::DONE}));
}

TEST(JobTest, PauseOfAnHourEndsWhenTheJobReachesAFinalState) {
  // The first poll sees the job QUEUED; another thread then cancels it, and
  // the second poll, which sees CANCELLED, follows at once.
  auto slow = std::make_shared<JobV1>("10");
  slow->SetStatus(JobStatus::RUNNING);
  std::thread canceller([&] {
    WaitUntil([&] { return slow->status() == JobStatus::QUEUED; });
    slow->cancel();
  });
  int calls = 0;
  slow->wait_for_final_state(
      0, 3600.0, std::make_shared<FunctionCallback>([&](const std::string&, JobStatus, JobV1&) {
        if (++calls == 1) slow->SetStatus(JobStatus::QUEUED);
      }));
  canceller.join();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(slow->status(), JobStatus::CANCELLED);
}

using std::chrono::steady_clock;

// A wait on a job that never ends, with a callback that counts the polls:
// the timeout's message, how many polls there were, and how long the wait
// took by the test's own clock.
struct TimedOut {
  std::string message;
  int polls = 0;
  steady_clock::duration waited{};
};

TimedOut WaitUntilTimeout(const std::string& job_id, double timeout, double pause) {
  JobV1 job(job_id);
  TimedOut outcome;
  const auto start = steady_clock::now();
  try {
    job.wait_for_final_state(
        timeout, pause,
        std::make_shared<FunctionCallback>(
            [&outcome](const std::string&, JobStatus, JobV1&) { ++outcome.polls; }));
    ADD_FAILURE() << "no timeout";
  } catch (const RunTimeError& error) {
    outcome.message = error.what();
  }
  outcome.waited = steady_clock::now() - start;
  EXPECT_EQ(job.status(), JobStatus::INITIALIZING);
  return outcome;
}

// The message names the whole seconds that the wait's own clock counted:
// at least those of the timeout, at most those that the test saw pass (more
// than the timeout's only when the machine held the wait up).
void ExpectSecondsNamed(const TimedOut& outcome, const std::string& job_id,
                        int64_t timeout_seconds) {
  const std::string prefix = "Timeout while waiting for job: " + job_id + " ";
  const std::string suffix = " seconds passed\n";
  const std::string& message = outcome.message;
  ASSERT_EQ(message.compare(0, prefix.size(), prefix), 0) << message;
  ASSERT_GT(message.size(), prefix.size() + suffix.size()) << message;
  ASSERT_EQ(message.compare(message.size() - suffix.size(), suffix.size(), suffix), 0) << message;
  const std::string digits =
      message.substr(prefix.size(), message.size() - prefix.size() - suffix.size());
  ASSERT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << message;
  const int64_t named = std::stoll(digits);
  EXPECT_GE(named, timeout_seconds) << message;
  EXPECT_LE(named, std::chrono::duration_cast<std::chrono::seconds>(outcome.waited).count())
      << message;
}

// Polls that a wait of `timeout` seconds may make at most: a poll, then
// one after each pause (a millisecond for a pause of 0), and at most two
// more once the timeout's moment has come. A timeout kept to whole seconds
// polls for a whole second instead.
double MostPolls(double timeout, double pause) { return timeout / (pause > 0 ? pause : 0.001) + 3; }

TEST(JobTest, TimeoutsThatPassAtTheFirstCheck) {
  for (double timeout : {std::nan(""), -1.0, -5.5, -0.5, -1e-9, 1e300, -1e300}) {
    SCOPED_TRACE("timeout " + std::to_string(timeout));
    const TimedOut outcome = WaitUntilTimeout("13", timeout, 0);
    ExpectSecondsNamed(outcome, "13", 0);
    EXPECT_EQ(outcome.polls, 1);
  }
}

TEST(JobTest, TimeoutOfOneSecondPassesAfterOneSecond) {
  const std::string id = "a-rather-long-job-identifier-that-a-fixed-buffer-would-cut";
  const TimedOut outcome = WaitUntilTimeout(id, 1, 0);
  ExpectSecondsNamed(outcome, id, 1);
  EXPECT_GE(outcome.waited, std::chrono::seconds(1));
  EXPECT_LE(outcome.polls, MostPolls(1, 0));
}

// A pause that no wait here may take to its end: waited out, it would take
// an hour.
constexpr double kHourPause = 3600.0;

// A fractional timeout is kept to its fraction, with a pause shorter or
// longer than it; the message counts whole seconds.
TEST(JobTest, FractionalTimeoutPassesAfterItsFraction) {
  for (double pause : {0.0, 0.05, kHourPause}) {
    SCOPED_TRACE("pause " + std::to_string(pause));
    const TimedOut outcome = WaitUntilTimeout("14", 0.1, pause);
    ExpectSecondsNamed(outcome, "14", 0);
    EXPECT_GE(outcome.waited, std::chrono::milliseconds(100));
    EXPECT_GE(outcome.polls, 1);
    EXPECT_LE(outcome.polls, MostPolls(0.1, pause));
    // A pause that outlasts the timeout ends with it, not after the whole
    // pause.
    if (pause > 0.1) {
      EXPECT_LT(outcome.waited, std::chrono::duration<double>(pause));
    }
  }
}

// The check runs through a long pause, and what it throws ends the wait:
// the fifth check, long before the pause would have ended.
TEST(JobTest, InterruptCheckEndsALongPause) {
  JobV1 job("15");
  int checks = 0;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(job.wait_for_final_state(0, kHourPause, nullptr,
                                        [&] {
                                          if (++checks == 5) throw std::runtime_error("interrupt");
                                        }),
               std::runtime_error);
  EXPECT_EQ(checks, 5);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::duration<double>(kHourPause));
}

TEST(JobTest, CallbackExceptionLeavesTheWait) {
  JobV1 job("3");
  EXPECT_THROW(job.wait_for_final_state(0, 0,
                                        std::make_shared<FunctionCallback>(
                                            [](const std::string&, JobStatus, JobV1&) {
                                              throw std::runtime_error("from the callback");
                                            })),
               std::runtime_error);
}

TEST(JobTest, ReleasesItsCallbackWhenReplacedAndWhenDestroyed) {
  auto first_released = std::make_shared<std::atomic<bool>>(false);
  auto second_released = std::make_shared<std::atomic<bool>>(false);
  auto nothing = [](const std::string&, JobStatus, JobV1&) {};
  {
    JobV1 job("5");
    job.SetStatus(JobStatus::DONE);
    job.wait_for_final_state(0, 0, std::make_shared<FunctionCallback>(nothing, first_released));
    EXPECT_FALSE(*first_released);  // kept by the job
    job.wait_for_final_state(0, 0, std::make_shared<FunctionCallback>(nothing, second_released));
    EXPECT_TRUE(*first_released);
    EXPECT_FALSE(*second_released);
  }
  EXPECT_TRUE(*second_released);
}

TEST(JobTest, HoldsItsResultAfterOtherHoldersLetGo) {
  auto job = std::make_shared<JobV1>("9");
  auto result = std::make_shared<Result>();
  std::weak_ptr<Result> watch = result;
  job->Attach(nullptr, result);
  result.reset();
  ASSERT_FALSE(watch.expired());
  EXPECT_EQ(job->result(), watch.lock());
  job.reset();
  EXPECT_TRUE(watch.expired());
}

TEST(JobTest, CopySharesTheMutexAndTheHeldObjects) {
  JobV1 job("11");
  job.Attach(nullptr, std::make_shared<Result>());
  job.SetStatus(JobStatus::QUEUED);
  const JobV1 copy(job);
  EXPECT_EQ(copy.job_id(), "11");
  EXPECT_EQ(copy.status(), JobStatus::QUEUED);
  EXPECT_EQ(copy.result(), job.result());
}

}  // namespace

}  // namespace taviron
