#include "foundation/thread_storage.h"

#include <atomic>
#include <future>

#include <gtest/gtest.h>

namespace taviron {
namespace {

TEST(StartThreadWithClaimedStorageTest, ReturnsAfterTheStartWithoutWaitingForTheBody) {
  std::promise<void> go;
  std::shared_future<void> released = go.get_future().share();
  std::atomic<bool> body_ran{false};
  std::thread thread = StartThreadWithClaimedStorage([released, &body_ran] {
    released.wait();
    body_ran = true;
  });
  ASSERT_TRUE(thread.joinable());
  EXPECT_FALSE(body_ran.load());  // still held: the start did not wait for it
  go.set_value();
  thread.join();
  EXPECT_TRUE(body_ran.load());
}

}  // namespace
}  // namespace taviron
