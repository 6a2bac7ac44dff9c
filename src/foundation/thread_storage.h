#ifndef TAVIRON_FOUNDATION_THREAD_STORAGE_H
#define TAVIRON_FOUNDATION_THREAD_STORAGE_H

namespace taviron {

// The C library gives a thread its storage for the thread-local variables
// of a library loaded after the program started (this module, and the C++
// run time when it came with it) at their first use, and ends the process
// when it cannot allocate that storage then. A first use can come late:
// the C++ run time's, with the thread's first exception, which is most
// often memory running out. The module's own threads call this as they
// start, while there is room, so that memory running out later ends in an
// exception that the thread can report.
void ClaimThreadStorage();

}  // namespace taviron

#endif
