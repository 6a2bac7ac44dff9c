#include "bindings/memory_safety/bases_assignment.h"

#include <algorithm>
#include <vector>

#include <pybind11/pybind11.h>

#include "bindings/memory_safety/python_errors.h"

namespace taviron::python {

namespace detail = pybind11::detail;

namespace {

// Python's own refusals of a value of __bases__ (left to Python, which
// says why) that the walk below could not take: no tuple of classes, an
// empty one, or an item derived from the class (the walk would not end).
bool PythonRefuses(PyTypeObject* type, PyObject* bases) {
  if (!PyTuple_Check(bases) || PyTuple_GET_SIZE(bases) == 0) return true;
  for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(bases); ++i) {
    PyObject* const base = PyTuple_GET_ITEM(bases, i);
    if (!PyType_Check(base) || PyType_IsSubtype(reinterpret_cast<PyTypeObject*>(base), type)) {
      return true;
    }
  }
  return false;
}

// The registered classes that `type` would derive from with `bases` as its
// bases, by the library's own walk (which reads the type's bases and the
// cache, and calls no Python code), as a set. Throws std::bad_alloc.
std::vector<detail::type_info*> RegisteredClassesThrough(PyTypeObject* type, PyObject* bases) {
  struct BasesInPlace {
    PyTypeObject* type;
    PyObject* own;
    ~BasesInPlace() { type->tp_bases = own; }
  } restore{type, type->tp_bases};
  type->tp_bases = bases;
  std::vector<detail::type_info*> found;
  detail::all_type_info_populate(type, found);
  std::sort(found.begin(), found.end());
  return found;
}

// Whether `type` is a class that the library registered, whose entry names
// the class itself. Looks the entry up without making it.
bool IsRegisteredClass(PyTypeObject* type) {
  const auto& types = detail::get_internals().registered_types_py;
  const auto entry = types.find(type);
  return entry != types.end() && entry->second.size() == 1 && entry->second[0]->type == type;
}

}  // namespace

int CheckBasesAssignment(PyTypeObject* type, PyObject* bases) {
  if (IsRegisteredClass(type)) {
    RaiseFormatted(PyExc_TypeError,
                   "can't set %.200s.__bases__: a class of the module keeps the bases it was made "
                   "with, which its steps and its objects' casts follow",
                   type->tp_name);
    return -1;
  }
  if (PythonRefuses(type, bases)) return 0;
  try {
    if (RegisteredClassesThrough(type, bases) == RegisteredClassesThrough(type, type->tp_bases)) {
      return 0;
    }
  } catch (...) {
    RaiseHandledException();
    return -1;
  }
  RaiseFormatted(PyExc_TypeError,
                 "can't set %.200s.__bases__ to bases that change the module's classes it derives "
                 "from: its instances and those of its subclasses hold objects of those classes",
                 type->tp_name);
  return -1;
}

}  // namespace taviron::python
