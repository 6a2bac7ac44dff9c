#ifndef TAVIRON_BINDINGS_MEMORY_SAFETY_CLASS_ASSIGNMENT_H
#define TAVIRON_BINDINGS_MEMORY_SAFETY_CLASS_ASSIGNMENT_H

#include <Python.h>

namespace taviron::python {

// Python lets a program set __class__ of an object to another class of the
// same layout, and every class of the module has the same layout (between
// two classes of the module, or two classes derived in Python whose nearest
// bases of their own layout share their base); but the storage of an
// instance holds the objects of the registered classes of its class, in the
// order of the class's entry in the binding library's cache
// (registered_bases_cache.h), and the library reads it by the entry of
// whatever class the instance has. So an instance of a class of the module
// keeps the registered classes it holds: each class of the module holds a
// `__class__` of its own in its dict, which reads as Python's and whose
// setting refuses a class whose registered classes, in their order, are
// not those of the instance's class (TypeError saying why), makes the
// entry of a class derived in Python that has none yet (MemoryError when it
// cannot), and goes on to Python's own setting, which checks the layout.
//
// It is a descriptor, not the classes' tp_setattro: Python sets every other
// attribute as before, at the same cost, and a class derived in Python
// whose __setattr__ calls object.__setattr__ reaches it too, where Python
// would refuse that call on an instance of a class whose tp_setattro is not
// its own ("can't apply this __setattr__"). What it costs is in reading:
// the interpreter reads `obj.__class__` in Python code straight from the
// object only where the descriptor it finds is object's own, and goes
// through the getter of the module's (as C code always does). Python's own
// setting called directly (object.__dict__['__class__'].__set__) passes it
// by: closing that would mean changing object's own descriptor, for every
// module in the process.
//
// GiveSafeClassAssignment gives a class its `__class__`; throws
// pybind11::error_already_set when it cannot be made, std::logic_error when
// Python's object has no `__class__` of its own in its table of attributes.
void GiveSafeClassAssignment(PyTypeObject* type);

// Whether the class holds the module's `__class__`, made for it.
bool HasSafeClassAssignment(PyTypeObject* type);

}  // namespace taviron::python

#endif
