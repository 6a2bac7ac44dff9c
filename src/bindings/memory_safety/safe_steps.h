#ifndef TAVIRON_BINDINGS_MEMORY_SAFETY_SAFE_STEPS_H
#define TAVIRON_BINDINGS_MEMORY_SAFETY_SAFE_STEPS_H

#include <string>
#include <vector>

#include <pybind11/pybind11.h>

namespace taviron::python {

// Memory running out anywhere Python enters the module ends in MemoryError
// (or the call's own error) only because the module replaces steps of the
// binding library with its own: every C entry through which Python reaches
// the module's classes and functions, listed in README.md, is either the
// module's own or allocates nothing; safe_steps.cc checks each that is the
// module's. Each
// replaced step reaches into the library's internals of the 2.10 series
// (src/bindings/CMakeLists.txt says which releases). Two are given as each
// class is made (module_class.h); the others cover only the classes and
// functions registered before they were applied.
//
// MakeModuleSafe applies them, once every class and function of the module
// is registered, then checks that every one is in place, and throws
// std::runtime_error naming each that is not, grouped by its cause (the
// import then fails with ImportError): a class or function registered after
// it or made without ModuleClass, a module linked without its checked copy
// of keywords, or a library release whose steps are not where they were,
// never leaves the module silently on the library's unsafe steps.
void MakeModuleSafe(pybind11::module_& module);

// Why a step is not in place.
enum class MissingCause {
  kLibraryRelease,    // applied, but this build of pybind11 keeps it elsewhere
  kModuleLink,        // the module is not linked with --wrap=PyDict_Copy
  kRegisteredLate,    // the class or function was registered after the steps were applied
  kNotModuleClass,    // the class was registered without ModuleClass
};

struct MissingStep {
  MissingCause cause;
  std::string step;  // "the call step of QuantumCircuit.h", "the __new__ of TavironLib.XGate"
};

// What is not in place; empty when everything is.
std::vector<MissingStep> SafeStepsNotInPlace(pybind11::module_& module);

// The check that MakeModuleSafe makes last: throws std::runtime_error
// "TavironLib cannot make memory running out safe: ..." naming what is not
// in place, by cause.
void RequireSafeStepsInPlace(pybind11::module_& module);

}  // namespace taviron::python

#endif
