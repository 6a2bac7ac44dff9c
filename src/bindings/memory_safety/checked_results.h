#ifndef TAVIRON_BINDINGS_MEMORY_SAFETY_CHECKED_RESULTS_H
#define TAVIRON_BINDINGS_MEMORY_SAFETY_CHECKED_RESULTS_H

#include <pybind11/pybind11.h>

namespace taviron::python {

// A bound function whose result cannot be converted to a Python value
// because Python could not allocate it (a number, a string, a list of a
// readout) raises the MemoryError that Python raised, where the binding
// library raises TypeError "Unable to convert function return value to a
// Python type!". Wraps the result conversion of every overload of every
// function of the module and of its classes (methods, properties,
// constructors); called once, after everything is registered.
void CheckResultConversions(pybind11::module_& module);

// Whether the overload's result conversion is checked.
bool HasCheckedResult(const pybind11::detail::function_record& record);

}  // namespace taviron::python

#endif
