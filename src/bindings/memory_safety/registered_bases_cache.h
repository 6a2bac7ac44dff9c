#ifndef TAVIRON_BINDINGS_MEMORY_SAFETY_REGISTERED_BASES_CACHE_H
#define TAVIRON_BINDINGS_MEMORY_SAFETY_REGISTERED_BASES_CACHE_H

#include <Python.h>

namespace taviron::python {

// The binding library keeps, for every Python type whose instances it has
// met, the registered classes among the type's bases (the cache that its
// all_type_info reads; the storage of each instance is laid out in the
// order of its class's entry). It fills the entry of a class derived in
// Python at the class's first look-up, unsafely: for the weak reference
// that drops the entry when the class dies it makes a function whose name
// it copies without a check (a copy that cannot be allocated is read as a
// null pointer, which ends the process), and a failure after the entry is
// made leaves it empty, so that the class (or another class made later at
// its address) is taken for one without registered bases. And a weak
// reference drops the entry too early: a garbage collection calls the
// callbacks of weak references before it deallocates anything, so that the
// instances of a class collected with them look the entry up once it is
// gone, and each deallocation makes it again.
//
// CacheRegisteredBases makes the entry of `type`, a class derived in Python
// from classes of the module, before the library looks the type up: as the
// module's metaclass initialises the class, and at the latest as the
// class's first instance is allocated or an object of another class is
// given it as its __class__ (module_metaclass.h, safe_instances.h,
// class_assignment.h). The entry lives as long as the class: a capsule that
// the class holds drops it as the class is deallocated, which comes after
// every instance's deallocation, since each instance holds its class. The
// capsule is made first; a failure leaves neither behind. Returns true, or
// false with the Python error raised (MemoryError). A type that has its
// entry keeps it. Called with the interpreter lock held.
bool CacheRegisteredBases(PyTypeObject* type);

// Whether the binding library's cache has an entry for `type`.
bool HasRegisteredBasesCached(PyTypeObject* type);

}  // namespace taviron::python

#endif
