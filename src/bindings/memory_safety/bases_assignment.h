#ifndef TAVIRON_BINDINGS_MEMORY_SAFETY_BASES_ASSIGNMENT_H
#define TAVIRON_BINDINGS_MEMORY_SAFETY_BASES_ASSIGNMENT_H

#include <Python.h>

namespace taviron::python {

// Python lets a program set __bases__ of a class to bases of the same
// layout, and every class of the module has the same layout; but the
// binding library's cache keeps, for each class derived in Python, the
// registered classes it derives from, whose objects its instances hold
// (registered_bases_cache.h), and would go on reading an instance's object
// as one of the classes it derived from before. So a class derived in
// Python from the module's classes keeps the registered classes it derives
// from; the entries of its subclasses follow, since each one's classes are
// the union of those its bases derive from. A class of the module keeps its
// bases: the library's casts between its objects and those of its bases
// follow them, and Python recomputing its slots for new bases would put
// Python's __new__ in place of the module's.
//
// 0 when bases `bases` give `type`, a class derived in Python, the
// registered classes it derives from now (in any order: its entry keeps its
// own), or when Python refuses the value itself (not a tuple of classes, an
// empty one, or an inheritance cycle); -1 with TypeError saying why for a
// class of the module, or bases that change those classes, or with
// MemoryError.
int CheckBasesAssignment(PyTypeObject* type, PyObject* bases);

}  // namespace taviron::python

#endif
