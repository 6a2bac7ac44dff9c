#ifndef TAVIRON_BINDINGS_MEMORY_SAFETY_REGISTERED_BASES_CACHE_H
#define TAVIRON_BINDINGS_MEMORY_SAFETY_REGISTERED_BASES_CACHE_H

#include <Python.h>

namespace taviron::python {

// The binding library keeps, for every Python type whose instances it has
// met, the registered classes among the type's bases (the cache that its
// all_type_info reads). It fills the entry of a class derived in Python at
// the class's first look-up, and, for the weak reference that drops the
// entry when the class dies, makes a function whose name it copies without
// a check: a copy that cannot be allocated is read as a null pointer, which
// ends the process. A failure after the entry is made leaves it empty, and
// from then on the class (or another class made later at its address) is
// taken for one without registered bases.
//
// CacheRegisteredBases makes the entry of `type`, a class derived in Python
// from classes of the module, as the class is made (module_metaclass.h),
// before the library looks the type up: the weak reference and its
// callback, a function of the module's own, are made first, then the entry
// and its bases, and a failure leaves no entry behind. Returns true, or
// false with the Python error (MemoryError) raised. A type that has its
// entry keeps it. Called with the interpreter lock held.
bool CacheRegisteredBases(PyTypeObject* type);

// Whether the binding library's cache has an entry for `type`.
bool HasRegisteredBasesCached(PyTypeObject* type);

}  // namespace taviron::python

#endif
