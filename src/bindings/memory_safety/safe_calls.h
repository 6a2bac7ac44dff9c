#ifndef TAVIRON_BINDINGS_MEMORY_SAFETY_SAFE_CALLS_H
#define TAVIRON_BINDINGS_MEMORY_SAFETY_SAFE_CALLS_H

#include <pybind11/pybind11.h>

namespace taviron::python {

// Every call of a function of the module ends in its result or a Python
// exception, memory running out included. The binding library's call step
// (its dispatcher) does two things outside its own exception handling: it
// composes the TypeError of a call that matches no overload, where a
// std::bad_alloc would leave through the interpreter's C frames and end the
// process; and it copies the keyword arguments without a check for failure,
// then deletes the consumed ones from the null copy. MakeCallsSafe gives
// every function of the module a call step that runs the library's inside
// exception handling; the module is linked with its copies of the keywords
// checked (safe_calls.cc). Called once, after everything is registered.
void MakeCallsSafe(pybind11::module_& module);

// Whether the function whose first overload is `first` has the safe call
// step.
bool HasSafeCallStep(const pybind11::detail::function_record& first);

// Whether the module's copies of keywords go to the checked copy (it was
// linked with --wrap=PyDict_Copy): makes one copy and sees it pass.
bool KeywordCopiesChecked();

}  // namespace taviron::python

#endif
