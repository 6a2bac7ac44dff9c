#ifndef TAVIRON_BINDINGS_MEMORY_SAFETY_MODULE_METACLASS_H
#define TAVIRON_BINDINGS_MEMORY_SAFETY_MODULE_METACLASS_H

#include <Python.h>

namespace taviron::python {

// The metaclass of the module's classes, TavironLib.pybind11_type: the
// binding library's metaclass (pybind11_builtins.pybind11_type, shared by
// every module built on the same library internals, and left as it is),
// with three of its slots its own for the module's classes and the classes
// derived from them in Python:
//
// - Initialising a class (a class derived in Python), which Python's
//   __new__ made along the metaclass's order of bases: Python's, then the
//   class's entry in the library's cache, which the library would make at
//   its first look-up, unsafely (registered_bases_cache.h). The metaclass
//   has no __new__ of its own, so that it composes with other metaclasses
//   (abc.ABCMeta in either order, a __new__ that calls type.__new__) as the
//   library's does.
// - Calling a class. The library's step checks after Python's own that the
//   __init__ of every registered base ran, and composes the TypeError of one
//   that did not ("X.__init__() must be called when overriding __init__") in
//   a std::string outside exception handling, where std::bad_alloc ends the
//   process; it also takes whatever __new__ returned for an instance of the
//   library. The module's step composes the TypeError through Python
//   (MemoryError when it cannot), and leaves an object that is not an
//   instance of the class called as Python does.
// - Setting an attribute of a class. The library's step sets a static
//   property through the property, and takes a failed instance check for a
//   match; the module's step passes that failure on, and refuses bases
//   that change the registered classes a class derives from
//   (bases_assignment.h).
//
// Its other slots are Python's or the library's, and allocate nothing of
// their own: making a class (type's __new__, along the order of bases of a
// metaclass derived from this one), reading an attribute of a class (a
// look-up in the class's order of bases, then Python's own), and
// deallocating a class (look-ups and erasures in the library's tables; for
// a class derived in Python none, and Python's deallocation then releases
// the capsule that drops the class's entry).
//
// Made at the first call, the module's import, and kept for the process;
// throws pybind11::error_already_set when it cannot be made.
PyTypeObject* ModuleMetaclass();

// Whether `type` is a class of the module's metaclass.
bool HasModuleMetaclass(PyTypeObject* type);

}  // namespace taviron::python

#endif
