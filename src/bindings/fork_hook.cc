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

// Waits, with the interpreter lock let go so that other Python threads run
// meanwhile, until no opening of the linear algebra library and no call
// into it is under way, holding new ones back until the fork is done.
void HoldTheLibraryBack() {
  InterpreterReleased released;
  HoldLibraryBackForFork();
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
