/*
 * Keeps the MemoryError that Python raised when the binding library reports a failure as a bare
 * std::runtime_error. A module-local exception translator leaves the pending MemoryError, raises
 * one for the library's mismatch text, or rethrows to the next translator. PendingMemoryErrorsKept
 * looks for that translator in the module's local list.
 */
#include "bindings/memory_safety/pending_memory_error.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string_view>
#include <typeinfo>

#include <pybind11/pybind11.h>

namespace taviron::python {

bool IsErrorLostToMemory(const char* what) {
  static constexpr std::string_view kMismatch =
      "pybind11::error_already_set: MISMATCH of original and normalized active exception types:";
  static constexpr std::string_view kBecameMemoryError = " REPLACED BY MemoryError";
  const std::string_view text(what);
  // Both parts must match: the mismatch text as a prefix, and the replacement by MemoryError
  // anywhere after it.
  return text.substr(0, kMismatch.size()) == kMismatch &&
         text.find(kBecameMemoryError) != std::string_view::npos;
}

namespace {

void KeepMemoryError(std::exception_ptr thrown) {
  try {
    if (thrown) std::rethrow_exception(thrown);
  } catch (const std::runtime_error& error) {
    // Only the library's own failures are bare std::runtime_errors; the
    // module's errors are classes of their own.
    if (typeid(error) != typeid(std::runtime_error)) throw;
    if (PyErr_Occurred() != nullptr && PyErr_ExceptionMatches(PyExc_MemoryError)) {
      return;  // the pending MemoryError is the call's error
    }
    if (IsErrorLostToMemory(error.what())) {
      PyErr_NoMemory();
      return;
    }
    // Rethrowing hands the exception on to the next translator.
    throw;
  }
}

}  // namespace

void KeepPendingMemoryErrors() { pybind11::register_local_exception_translator(&KeepMemoryError); }

bool PendingMemoryErrorsKept() {
  const auto& translators = pybind11::detail::get_local_internals().registered_exception_translators;
  return std::find(translators.begin(), translators.end(), &KeepMemoryError) != translators.end();
}

}  // namespace taviron::python
