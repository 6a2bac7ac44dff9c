#include "bindings/memory_safety/class_assignment.h"

#include <cstring>
#include <stdexcept>
#include <vector>

#include <pybind11/pybind11.h>

#include "bindings/memory_safety/python_errors.h"
#include "bindings/memory_safety/registered_bases_cache.h"

namespace taviron::python {

namespace py = pybind11;
namespace detail = pybind11::detail;

namespace {

using RegisteredClasses = std::vector<detail::type_info*>;

// Python's own `__class__` of every object: its entry in object's table of
// attributes, found as the first class is given the module's.
const PyGetSetDef* python_class_entry = nullptr;

// The entry of the module's `__class__`: Python's, with the setting below.
PyGetSetDef module_class_entry = {};

// The registered classes of `type` in the order of its instances' storage:
// its entry in the library's cache, or, for a class derived in Python that
// has none yet, what its entry would hold, walked into `walked` by the
// library's own walk (which reads the class's bases and the cache, and calls
// no Python code). Throws std::bad_alloc.
const RegisteredClasses& RegisteredClassesOf(PyTypeObject* type, RegisteredClasses& walked) {
  const auto& types = detail::get_internals().registered_types_py;
  const auto entry = types.find(type);
  if (entry != types.end()) return entry->second;
  detail::all_type_info_populate(type, walked);
  return walked;
}

// 0 when an instance of `from` may become one of `to` as far as the
// registered classes go, with the entry of `to` made; -1 with TypeError
// saying why, or MemoryError.
int CheckClassAssignment(PyTypeObject* from, PyTypeObject* to) {
  try {
    RegisteredClasses walked_from;
    RegisteredClasses walked_to;
    if (RegisteredClassesOf(from, walked_from) == RegisteredClassesOf(to, walked_to)) {
      return CacheRegisteredBases(to) ? 0 : -1;  // a class that has its entry keeps it
    }
  } catch (...) {
    RaiseHandledException();
    return -1;
  }
  RaiseFormatted(PyExc_TypeError,
                 "can't set __class__ of a %.200s object to %.200s: the module's classes that "
                 "%.200s derives from, in their order, are not those whose objects the instance "
                 "holds",
                 from->tp_name, to->tp_name, to->tp_name);
  return -1;
}

// The setting of the module's `__class__`: a value that is no class, the
// deletion and the instance's own class are Python's alone to judge.
int SetClass(PyObject* self, PyObject* value, void* closure) {
  PyTypeObject* const from = Py_TYPE(self);
  if (value != nullptr && PyType_Check(value) && value != reinterpret_cast<PyObject*>(from) &&
      CheckClassAssignment(from, reinterpret_cast<PyTypeObject*>(value)) < 0) {
    return -1;
  }
  return python_class_entry->set(self, value, closure);
}

const PyGetSetDef* FindPythonClassEntry() {
  for (const PyGetSetDef* entry = PyBaseObject_Type.tp_getset;
       entry != nullptr && entry->name != nullptr; ++entry) {
    if (std::strcmp(entry->name, "__class__") == 0 && entry->get != nullptr &&
        entry->set != nullptr) {
      return entry;
    }
  }
  return nullptr;
}

}  // namespace

void GiveSafeClassAssignment(PyTypeObject* type) {
  if (python_class_entry == nullptr) {
    python_class_entry = FindPythonClassEntry();
    if (python_class_entry == nullptr) {
      throw std::logic_error("Python's object has no __class__ entry to set an object's class");
    }
    module_class_entry = *python_class_entry;
    module_class_entry.set = &SetClass;
  }
  const auto descriptor =
      py::reinterpret_steal<py::object>(PyDescr_NewGetSet(type, &module_class_entry));
  if (!descriptor || PyDict_SetItemString(type->tp_dict, "__class__", descriptor.ptr()) != 0) {
    throw py::error_already_set();
  }
  PyType_Modified(type);
}

bool HasSafeClassAssignment(PyTypeObject* type) {
  PyObject* const descriptor = PyDict_GetItemString(type->tp_dict, "__class__");  // borrowed
  return descriptor != nullptr && Py_IS_TYPE(descriptor, &PyGetSetDescr_Type) &&
         reinterpret_cast<PyGetSetDescrObject*>(descriptor)->d_getset == &module_class_entry &&
         PyDescr_TYPE(descriptor) == type;
}

}  // namespace taviron::python
