#include "bindings/checked_results.h"

#include <unordered_map>

#include "foundation/never_destroyed.h"

namespace taviron::python {

namespace py = pybind11;
namespace detail = pybind11::detail;

namespace {

using Implementation = py::handle (*)(detail::function_call&);

// The binding library's own implementation of each overload wrapped. Filled
// while the module is defined, read only afterwards.
std::unordered_map<const detail::function_record*, Implementation>& Implementations() {
  static NeverDestroyed<std::unordered_map<const detail::function_record*, Implementation>> map;
  return map.get();
}

// Runs the overload; a result it could not convert, with a Python error
// raised, is that error.
py::handle CallChecked(detail::function_call& call) {
  const py::handle result = Implementations().at(&call.func)(call);
  if (result.ptr() == nullptr && PyErr_Occurred() != nullptr) throw py::error_already_set();
  return result;
}

// The overloads of `callable`, if it is a function that the binding library
// made; none otherwise.
detail::function_record* FunctionRecord(py::handle callable) {
  const py::handle function = detail::get_function(callable);
  if (!function || !PyCFunction_Check(function.ptr())) return nullptr;
  const py::handle self = PyCFunction_GET_SELF(function.ptr());
  if (!self || !py::isinstance<py::capsule>(self)) return nullptr;
  const auto capsule = py::reinterpret_borrow<py::capsule>(self);
  if (!detail::is_function_record_capsule(capsule)) return nullptr;
  return capsule.get_pointer<detail::function_record>();
}

void CheckOverloads(py::handle callable) {
  for (detail::function_record* record = FunctionRecord(callable); record != nullptr;
       record = record->next) {
    if (record->impl == &CallChecked) continue;
    Implementations()[record] = record->impl;
    record->impl = &CallChecked;
  }
}

// A class attribute's functions: a method or constructor, a static
// method's function, or a property's accessors.
void CheckAttribute(py::handle attribute) {
  if (PyObject_TypeCheck(attribute.ptr(), &PyProperty_Type)) {
    for (const char* accessor : {"fget", "fset", "fdel"}) CheckOverloads(attribute.attr(accessor));
  } else if (PyObject_TypeCheck(attribute.ptr(), &PyStaticMethod_Type)) {
    CheckOverloads(attribute.attr("__func__"));
  } else {
    CheckOverloads(attribute);
  }
}

}  // namespace

void CheckResultConversions(py::module_& module) {
  for (auto item : py::reinterpret_borrow<py::dict>(module.attr("__dict__"))) {
    const py::handle value = item.second;
    if (!PyType_Check(value.ptr())) {
      CheckOverloads(value);
      continue;
    }
    auto* type = reinterpret_cast<PyTypeObject*>(value.ptr());
    const detail::type_info* info = detail::get_type_info(type);
    if (info == nullptr || info->type != type) continue;
    for (auto attribute : py::reinterpret_borrow<py::dict>(type->tp_dict)) {
      CheckAttribute(attribute.second);
    }
  }
}

}  // namespace taviron::python
