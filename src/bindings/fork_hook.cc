#include "bindings/fork_hook.h"

#include <memory>

#include <pybind11/pybind11.h>

#include "bindings/exit_hook.h"
#include "bindings/interpreter_access.h"
#include "execution/backend.h"
#include "simulator/lapack_library.h"

namespace taviron::python {

namespace py = pybind11;

namespace {

void TakeOverEveryBackend() {
  for (const std::shared_ptr<BackendV2>& backend : LiveBackends()) {
    backend->TakeOverAfterFork();
  }
}

// Holds new openings of the linear algebra library and new calls into it
// back until the fork is done, and waits until none is under way. The
// interpreter lock is let go only for that wait, so that other Python
// threads run meanwhile: a fork with nothing under way keeps it, and waits
// for no other Python thread to give it back.
void HoldTheLibraryBack() {
  if (HoldLibraryBackForFork()) return;
  InterpreterReleased released;
  AwaitLibraryForFork();
}

}  // namespace

void InstallForkHook() {
  // A thread that holds the interpreter lock (a call from Python that
  // decomposes, such as a readout) goes on while the hook waits without it:
  // the forking thread takes the lock back before it forks.
  LetThroughForkHolds(&HoldsInterpreterLock);
  py::module_::import("os").attr("register_at_fork")(
      py::arg("before") = py::cpp_function(&HoldTheLibraryBack),
      py::arg("after_in_parent") = py::cpp_function(&LetLibraryInAfterFork),
      py::arg("after_in_child") = py::cpp_function(&TakeOverEveryBackend));
}

}  // namespace taviron::python
