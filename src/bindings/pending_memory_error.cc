#include "bindings/pending_memory_error.h"

#include <exception>
#include <stdexcept>
#include <typeinfo>

#include <pybind11/pybind11.h>

namespace taviron::python {

void KeepPendingMemoryErrors() {
  pybind11::register_local_exception_translator([](std::exception_ptr thrown) {
    try {
      if (thrown) std::rethrow_exception(thrown);
    } catch (const std::runtime_error& error) {
      // Only the library's own failures are bare std::runtime_errors; the
      // module's errors are classes of their own.
      if (typeid(error) == typeid(std::runtime_error) && PyErr_Occurred() != nullptr &&
          PyErr_ExceptionMatches(PyExc_MemoryError)) {
        return;  // the pending MemoryError is the call's error
      }
      throw;
    }
  });
}

}  // namespace taviron::python
