#ifndef TAVIRON_BINDINGS_MEMORY_SAFETY_DEFAULT_INIT_H
#define TAVIRON_BINDINGS_MEMORY_SAFETY_DEFAULT_INIT_H

#include <Python.h>

namespace taviron::python {

// The __init__ of a class without a constructor (Gate). The binding
// library's step raises TypeError "TavironLib.Gate: No constructor
// defined!", composed in a std::string outside exception handling, where
// std::bad_alloc ends the process; and a class derived from it in Python
// takes that step from the slot wrapper that Python put in the class's
// dict. GiveSafeDefaultInit gives a class whose __init__ is the library's
// default one of the module's own, in its slot and in its dict, that
// raises the same TypeError composed by Python (MemoryError when it cannot
// be); a class with a constructor keeps it. Throws
// pybind11::error_already_set when the __init__ cannot be made.
void GiveSafeDefaultInit(PyTypeObject* type);

// Whether the class's __init__ is not the library's default.
bool HasSafeDefaultInit(PyTypeObject* type);

}  // namespace taviron::python

#endif
