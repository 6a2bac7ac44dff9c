#include "bindings/memory_safety/module_metaclass.h"

#include <pybind11/pybind11.h>

#include "bindings/memory_safety/bases_assignment.h"
#include "bindings/memory_safety/python_errors.h"
#include "bindings/memory_safety/registered_bases_cache.h"

namespace taviron::python {

namespace py = pybind11;
namespace detail = pybind11::detail;

namespace {

// Initialising a class of this metaclass (a class derived in Python),
// once Python's __new__ along the metaclass's order of bases made it:
// Python's, then the class's entry in the library's cache. The metaclass
// leaves __new__ to Python, so that it composes with other metaclasses as
// the library's does: Python refuses to make a class of a metaclass whose
// nearest base implemented in C has a __new__ of its own through any other
// __new__ ("type.__new__(X) is not safe"), and a cooperative __new__
// (abc.ABCMeta's) goes on along the order of bases to type's. A class made
// without its initialisation (type.__new__ called alone, or a metaclass
// whose __init__ does not call its base's) gets its entry as its first
// instance is allocated (safe_instances.h).
int InitClass(PyObject* type, PyObject* args, PyObject* kwargs) {
  if (PyType_Type.tp_init(type, args, kwargs) < 0) return -1;
  return CacheRegisteredBases(reinterpret_cast<PyTypeObject*>(type)) ? 0 : -1;
}

PyObject* CallClass(PyObject* type, PyObject* args, PyObject* kwargs) {
  PyObject* const self = PyType_Type.tp_call(type, args, kwargs);
  if (self == nullptr) return nullptr;
  // An object of another class that __new__ returned is not initialised by
  // Python either.
  if (!PyObject_TypeCheck(self, reinterpret_cast<PyTypeObject*>(type))) return self;
  // The walk reads the entry of the instance's class in the library's
  // cache, made before the instance was allocated (by the library's
  // registration, or for a class derived in Python by its initialisation
  // or its __new__), which lives as long as the class.
  for (const detail::value_and_holder& v_h :
       detail::values_and_holders(reinterpret_cast<detail::instance*>(self))) {
    if (!v_h.holder_constructed()) {
      RaiseFormatted(PyExc_TypeError, "%.200s.__init__() must be called when overriding __init__",
                     v_h.type->type->tp_name);
      Py_DECREF(self);
      return nullptr;
    }
  }
  return self;
}

bool IsBasesName(PyObject* name) {
  return PyUnicode_Check(name) && PyUnicode_CompareWithASCIIString(name, "__bases__") == 0;
}

// -1 with the error raised, 0 or 1.
int SetClassAttribute(PyObject* type, PyObject* name, PyObject* value) {
  if (value != nullptr && IsBasesName(name) &&
      CheckBasesAssignment(reinterpret_cast<PyTypeObject*>(type), value) < 0) {
    return -1;
  }
  // The raw descriptor, not what its __get__ gives. Raises nothing.
  PyObject* const descriptor = _PyType_Lookup(reinterpret_cast<PyTypeObject*>(type), name);
  if (descriptor != nullptr && value != nullptr) {
    auto* const static_property =
        reinterpret_cast<PyObject*>(detail::get_internals().static_property_type);
    const int is_static = PyObject_IsInstance(descriptor, static_property);
    if (is_static < 0) return -1;
    // Another static property given as the value replaces the property.
    const int replaces = is_static == 1 ? PyObject_IsInstance(value, static_property) : 1;
    if (replaces < 0) return -1;
    if (replaces == 0) return Py_TYPE(descriptor)->tp_descr_set(descriptor, type, value);
  }
  const int set = PyType_Type.tp_setattro(type, name, value);
  // CPython before 3.13 loses the MemoryError of a class's bases set when
  // it cannot enter the class among its new bases' subclasses, and reports
  // the failure without an error (SystemError).
  if (set < 0 && !PyErr_Occurred()) PyErr_NoMemory();
  return set;
}

PyType_Slot metaclass_slots[] = {
    {Py_tp_init, reinterpret_cast<void*>(&InitClass)},
    {Py_tp_call, reinterpret_cast<void*>(&CallClass)},
    {Py_tp_setattro, reinterpret_cast<void*>(&SetClassAttribute)},
    {0, nullptr},
};

PyType_Spec metaclass_spec = {
    "TavironLib.pybind11_type",
    0,  // the library's metaclass's size, inherited
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE,
    metaclass_slots,
};

PyTypeObject* module_metaclass = nullptr;  // kept for the process

}  // namespace

PyTypeObject* ModuleMetaclass() {
  if (module_metaclass != nullptr) return module_metaclass;
  auto* const library_metaclass =
      reinterpret_cast<PyObject*>(detail::get_internals().default_metaclass);
  const auto bases = py::reinterpret_steal<py::object>(PyTuple_Pack(1, library_metaclass));
  if (!bases) throw py::error_already_set();
  PyObject* const made = PyType_FromSpecWithBases(&metaclass_spec, bases.ptr());
  if (made == nullptr) throw py::error_already_set();
  module_metaclass = reinterpret_cast<PyTypeObject*>(made);
  return module_metaclass;
}

bool HasModuleMetaclass(PyTypeObject* type) {
  return module_metaclass != nullptr && Py_TYPE(type) == module_metaclass;
}

}  // namespace taviron::python
