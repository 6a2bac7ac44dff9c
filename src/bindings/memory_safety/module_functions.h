#ifndef TAVIRON_BINDINGS_MEMORY_SAFETY_MODULE_FUNCTIONS_H
#define TAVIRON_BINDINGS_MEMORY_SAFETY_MODULE_FUNCTIONS_H

#include <functional>

#include <pybind11/pybind11.h>

namespace taviron::python {

// Visits the function record of every function that the binding library
// made for the module: its functions, and its classes' methods,
// constructors, static methods and property accessors. Each function is
// visited once, as the first record of its chain of overloads (the one that
// holds the function's method definition); `record->next` leads to the
// others.
void ForEachFunctionOfModule(pybind11::module_& module,
                             const std::function<void(pybind11::detail::function_record&)>& visit);

// Visits every class of the module that the binding library registered.
void ForEachClassOfModule(
    pybind11::module_& module,
    const std::function<void(PyTypeObject*, pybind11::detail::type_info*)>& visit);

}  // namespace taviron::python

#endif
