/*
 * Turns a failed file operation into std::bad_alloc when errno reports memory running out,
 * otherwise into RunTimeError.
 */
#include "foundation/file_failure.h"

#include <cerrno>
#include <new>

#include "foundation/exceptions.h"

namespace taviron {

bool FileFailedForMemory() { return errno == ENOMEM; }

void ThrowFileFailure(const std::string& message) {
  if (FileFailedForMemory()) throw std::bad_alloc();
  throw RunTimeError(message);
}

}  // namespace taviron
