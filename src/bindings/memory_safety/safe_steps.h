#ifndef TAVIRON_BINDINGS_MEMORY_SAFETY_SAFE_STEPS_H
#define TAVIRON_BINDINGS_MEMORY_SAFETY_SAFE_STEPS_H

#include <string>
#include <vector>

#include <pybind11/pybind11.h>

namespace taviron::python {

// Memory running out in a call of the module ends in MemoryError only
// because the module replaces steps of the binding library with its own:
// the creation of instances (safe_instances.h), the conversion of results
// (checked_results.h), the call step and its copy of keywords
// (safe_calls.h) and the translation of the library's own errors
// (pending_memory_error.h). Each reaches into the library's internals of
// the 2.10 series (src/bindings/CMakeLists.txt says which releases), and
// each covers only the classes and functions registered before it ran.
//
// MakeModuleSafe applies them all, once every class and function of the
// module is registered, then checks that every one is in place, and throws
// std::runtime_error naming each that is not (the import then fails with
// ImportError): a class or function registered after it, or a library
// release whose steps are not where they were, never leaves the module
// silently on the library's unsafe steps.
void MakeModuleSafe(pybind11::module_& module);

// The check that MakeModuleSafe makes last: throws std::runtime_error
// "TavironLib cannot make memory running out safe with this build of
// pybind11: not in place: ..." naming what is not in place.
void RequireSafeStepsInPlace(pybind11::module_& module);

// What is not in place, one line each ("the call step of
// QuantumCircuit.h"); empty when everything is.
std::vector<std::string> SafeStepsNotInPlace(pybind11::module_& module);

}  // namespace taviron::python

#endif
