#include "bindings/memory_safety/safe_instances.h"

#include <new>

#include "bindings/memory_safety/module_functions.h"
#include "bindings/memory_safety/python_errors.h"
#include "bindings/memory_safety/registered_bases_cache.h"

namespace taviron::python {

namespace py = pybind11;
namespace detail = pybind11::detail;

namespace {

// Frees an instance that was allocated but never laid out, without the
// class's deallocation, which would read the layout.
void FreeUnlaidInstance(PyObject* self) {
  PyTypeObject* type = Py_TYPE(self);
  if (PyType_IS_GC(type)) PyObject_GC_UnTrack(self);
  type->tp_free(self);
  Py_DECREF(type);  // the allocation of an instance of a heap type holds its type
}

// The class's __new__ (Python calls the class): NULL with MemoryError set
// when the instance cannot be made. The layout reads the entry of the
// instance's class in the library's cache: made with the class by the
// library's registration, or for a class derived in Python (whose own
// tp_new is Python's call of its __new__ attribute) as the module's
// metaclass initialised it, and here for one made without that step. Every
// instance of a class of the module is allocated here or in
// AllocateOrThrow (Python refuses the __new__ of object and of the
// library's base class for such a class, as not safe), or given its class
// as its __class__ (class_assignment.h), so that its class has its entry
// from then on (registered_bases_cache.h).
PyObject* NewInstanceForPython(PyTypeObject* type, PyObject*, PyObject*) {
  if (type->tp_new != &NewInstanceForPython && !CacheRegisteredBases(type)) return nullptr;
  PyObject* self = PyType_GenericAlloc(type, 0);
  if (self == nullptr) return nullptr;
  try {
    reinterpret_cast<detail::instance*>(self)->allocate_layout();
  } catch (...) {
    RaiseHandledException();
    FreeUnlaidInstance(self);
    return nullptr;
  }
  return self;
}

// The class's allocation, which only the binding library's conversion of
// a native result calls (Python calls go through NewInstanceForPython):
// throws std::bad_alloc, which the call reports as MemoryError, instead of
// returning the null pointer that the library would use.
PyObject* AllocateOrThrow(PyTypeObject* type, Py_ssize_t items) {
  PyObject* self = PyType_GenericAlloc(type, items);
  if (self == nullptr) {
    PyErr_Clear();
    throw std::bad_alloc();
  }
  return self;
}

// The class's __new__ attribute, as Python's own wrapper of a class's
// __new__ behaves: __new__(subtype, *args) makes an instance of subtype, a
// class derived from this one. Without it Python finds the binding
// library's base class's, which refuses a class whose allocation is not the
// library's own ("pybind11_object.__new__(X) is not safe").
PyObject* NewAttribute(PyObject* self, PyObject* args, PyObject* kwargs) {
  auto* type = reinterpret_cast<PyTypeObject*>(self);
  if (PyTuple_GET_SIZE(args) < 1) {
    PyErr_Format(PyExc_TypeError, "%s.__new__(): not enough arguments", type->tp_name);
    return nullptr;
  }
  PyObject* subtype = PyTuple_GET_ITEM(args, 0);
  if (!PyType_Check(subtype)) {
    PyErr_Format(PyExc_TypeError, "%s.__new__(X): X is not a type object (%s)", type->tp_name,
                 Py_TYPE(subtype)->tp_name);
    return nullptr;
  }
  auto* sub = reinterpret_cast<PyTypeObject*>(subtype);
  if (!PyType_IsSubtype(sub, type)) {
    PyErr_Format(PyExc_TypeError, "%s.__new__(%s): %s is not a subtype of %s", type->tp_name,
                 sub->tp_name, sub->tp_name, type->tp_name);
    return nullptr;
  }
  PyObject* rest = PyTuple_GetSlice(args, 1, PyTuple_GET_SIZE(args));
  if (rest == nullptr) return nullptr;
  PyObject* made = type->tp_new(sub, rest, kwargs);
  Py_DECREF(rest);
  return made;
}

PyMethodDef new_attribute_definition = {
    "__new__", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&NewAttribute)),
    METH_VARARGS | METH_KEYWORDS,
    "Create and return a new object.  See help(type) for accurate signature."};

void MakeClassSafe(PyTypeObject* type, detail::type_info*) {
  type->tp_new = &NewInstanceForPython;
  const auto attribute = py::reinterpret_steal<py::object>(
      PyCFunction_NewEx(&new_attribute_definition, reinterpret_cast<PyObject*>(type), nullptr));
  if (!attribute) throw py::error_already_set();
  if (PyDict_SetItemString(type->tp_dict, "__new__", attribute.ptr()) != 0) {
    throw py::error_already_set();
  }
  PyType_Modified(type);
  type->tp_alloc = &AllocateOrThrow;
}

}  // namespace

void MakeInstancesSafe(py::module_& module) { ForEachClassOfModule(module, &MakeClassSafe); }

bool HasSafeNew(PyTypeObject* type) {
  PyObject* const attribute = PyDict_GetItemString(type->tp_dict, "__new__");  // borrowed
  return type->tp_new == &NewInstanceForPython && attribute != nullptr &&
         PyCFunction_Check(attribute) &&
         PyCFunction_GET_FUNCTION(attribute) == new_attribute_definition.ml_meth &&
         PyCFunction_GET_SELF(attribute) == reinterpret_cast<PyObject*>(type);
}

bool HasSafeAllocation(PyTypeObject* type) { return type->tp_alloc == &AllocateOrThrow; }

namespace safe_instances_detail {

py::object NewEmptyInstance(PyTypeObject* type) {
  PyObject* self = NewInstanceForPython(type, nullptr, nullptr);
  if (self == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(self);
}

}  // namespace safe_instances_detail

}  // namespace taviron::python
