#include "bindings/memory_safety/registered_bases_cache.h"

#include <iterator>

#include <pybind11/pybind11.h>

#include "bindings/memory_safety/python_errors.h"

namespace taviron::python {

namespace py = pybind11;
namespace detail = pybind11::detail;

namespace {

// Called with the weak reference as the class whose entry it guards dies:
// drops the entry and the class's lines of the library's cache of
// overrides, as the library's own callback does, then the weak reference,
// which the entry kept. Allocates nothing. `key` holds the class's address.
PyObject* ForgetClass(PyObject* key, PyObject* weak_reference) {
  auto* const type = static_cast<PyObject*>(PyLong_AsVoidPtr(key));
  detail::internals& internals = detail::get_internals();
  internals.registered_types_py.erase(reinterpret_cast<PyTypeObject*>(type));
  auto& overrides = internals.inactive_override_cache;
  for (auto line = overrides.begin(); line != overrides.end();) {
    line = line->first == type ? overrides.erase(line) : std::next(line);
  }
  Py_DECREF(weak_reference);
  Py_RETURN_NONE;
}

PyMethodDef forget_class_definition = {
    "forget_class", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&ForgetClass)),
    METH_O, nullptr};

}  // namespace

bool CacheRegisteredBases(PyTypeObject* type) {
  auto& types = detail::get_internals().registered_types_py;
  if (types.find(type) != types.end()) return true;
  const auto key = py::reinterpret_steal<py::object>(PyLong_FromVoidPtr(type));
  if (!key) return false;
  const auto callback = py::reinterpret_steal<py::object>(
      PyCFunction_NewEx(&forget_class_definition, key.ptr(), nullptr));
  if (!callback) return false;
  auto weak_reference = py::reinterpret_steal<py::object>(
      PyWeakref_NewRef(reinterpret_cast<PyObject*>(type), callback.ptr()));
  if (!weak_reference) return false;
  try {
    const auto entry = types.try_emplace(type).first;
    try {
      detail::all_type_info_populate(type, entry->second);
    } catch (...) {
      types.erase(entry);
      throw;
    }
  } catch (...) {
    RaiseHandledException();
    return false;  // dropping the weak reference before the class drops its callback
  }
  weak_reference.release();  // the callback drops it
  return true;
}

bool HasRegisteredBasesCached(PyTypeObject* type) {
  const auto& types = detail::get_internals().registered_types_py;
  return types.find(type) != types.end();
}

}  // namespace taviron::python
