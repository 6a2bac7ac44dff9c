/*
 * Checks that ThrowFileFailure throws std::bad_alloc for ENOMEM, and a RunTimeError that carries
 * the caller's message unchanged for any other errno.
 */
#include "foundation/file_failure.h"

#include <cerrno>
#include <new>

#include <gtest/gtest.h>

#include "foundation/exceptions.h"

namespace taviron {
namespace {

TEST(FileFailureTest, MemoryRunningOutIsBadAllocAndEveryOtherFailureTheMessage) {
  errno = ENOMEM;
  EXPECT_THROW(ThrowFileFailure("Can't write the file x."), std::bad_alloc);
  // Zero, no error recorded at all, also gives the message.
  for (const int other : {0, ENOENT, EACCES, ENOSPC}) {
    errno = other;
    try {
      ThrowFileFailure("Can't write the file x.");
      ADD_FAILURE() << "nothing thrown for errno " << other;
    } catch (const RunTimeError& error) {
      EXPECT_STREQ(error.what(), "Can't write the file x.");
    }
  }
}

}  // namespace
}  // namespace taviron
