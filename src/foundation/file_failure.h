#ifndef TAVIRON_FOUNDATION_FILE_FAILURE_H
#define TAVIRON_FOUNDATION_FILE_FAILURE_H

#include <string>

namespace taviron {

// A file that could not be opened, read or written: RunTimeError with the
// caller's message, or std::bad_alloc (Python's MemoryError) when memory
// running out is why (opening a stream allocates its buffer, and the C
// library then fails with ENOMEM). The caller clears errno before the
// attempt, so that an older error is not taken for this one's.
[[noreturn]] void ThrowFileFailure(const std::string& message);

// Whether the last failed attempt failed because memory ran out.
bool FileFailedForMemory();

}  // namespace taviron

#endif
