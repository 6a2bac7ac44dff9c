#ifndef TAVIRON_BINDINGS_FORK_HOOK_H
#define TAVIRON_BINDINGS_FORK_HOOK_H

namespace taviron::python {

// Registers, through os.register_at_fork, what a Python fork does around
// the C library's fork. Before it, the linear algebra library's opening and
// calls under way are waited for, with the interpreter lock let go, and new
// ones held back until the fork is done (HoldLibraryBackForFork): the fork
// handlers, which hold the lock, then find none to wait for, and the child
// receives the library opened or not. What a forked child does first: every
// backend that Python received takes itself over from its worker, whose
// thread exists only in the parent (BackendV2::TakeOverAfterFork). The jobs
// that the parent had queued or was running end here at once (CANCELLED,
// ERROR) instead of when the child next uses their backend; the parent runs
// them. Called with the interpreter lock held.
void InstallForkHook();

}  // namespace taviron::python

#endif
