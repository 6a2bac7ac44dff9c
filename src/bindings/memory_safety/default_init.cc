/*
 * Replaces the binding library's default __init__, for a class without a constructor, with one
 * that raises the same TypeError through Python's own formatting. GiveSafeDefaultInit puts
 * RefuseConstruction in the type's tp_init slot and a method descriptor for
 * RefuseConstructionMethod in its dict. HasSafeDefaultInit holds once the library's default is
 * gone from both.
 */
#include "bindings/memory_safety/default_init.h"

#include <pybind11/pybind11.h>

#include "bindings/memory_safety/python_errors.h"

namespace taviron::python {

namespace py = pybind11;

namespace {

int RefuseConstruction(PyObject* self, PyObject*, PyObject*) {
  RaiseFormatted(PyExc_TypeError, "%s: No constructor defined!", Py_TYPE(self)->tp_name);
  return -1;
}

// The same as a method in the class's dict, which the classes derived from
// it in Python find.
PyObject* RefuseConstructionMethod(PyObject* self, PyObject* args, PyObject* kwargs) {
  RefuseConstruction(self, args, kwargs);
  return nullptr;
}

// METH_VARARGS | METH_KEYWORDS makes Python call the function with self, args and kwargs; the cast
// through void (*)() only fits it to the PyCFunction field.
PyMethodDef init_definition = {
    "__init__",
    reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&RefuseConstructionMethod)),
    METH_VARARGS | METH_KEYWORDS,
    "Initialize self.  See help(type(self)) for accurate signature."};

// Either sign counts: the slot the library set, or the slot wrapper that Python put in the dict
// for that slot.
bool HasLibraryDefaultInit(PyTypeObject* type) {
  PyObject* const init = PyDict_GetItemString(type->tp_dict, "__init__");  // borrowed
  return type->tp_init == &pybind11::detail::pybind11_object_init ||
         (init != nullptr && Py_IS_TYPE(init, &PyWrapperDescr_Type));
}

}  // namespace

void GiveSafeDefaultInit(PyTypeObject* type) {
  if (!HasLibraryDefaultInit(type)) return;
  const auto init = py::reinterpret_steal<py::object>(PyDescr_NewMethod(type, &init_definition));
  if (!init || PyDict_SetItemString(type->tp_dict, "__init__", init.ptr()) != 0) {
    throw py::error_already_set();
  }
  type->tp_init = &RefuseConstruction;
  PyType_Modified(type);
}

bool HasSafeDefaultInit(PyTypeObject* type) { return !HasLibraryDefaultInit(type); }

}  // namespace taviron::python
