/*
 * Walks a module's bound functions and classes. FunctionRecord recognizes a function made by the
 * binding library by the capsule of records it holds as its self. ForEachFunctionOfModule visits
 * the module's own functions and, through ForEachClassOfModule, each method, static method and
 * property accessor in the dict of each class whose type_info names that class. The visitor gets
 * the first record of each chain of overloads and may follow next itself.
 */
#include "bindings/memory_safety/module_functions.h"

namespace taviron::python {

namespace py = pybind11;
namespace detail = pybind11::detail;

namespace {

// The chain of overloads of `callable`, if it is a function that the
// binding library made; none otherwise.
detail::function_record* FunctionRecord(py::handle callable) {
  // get_function unwraps a bound or instance method to the function beneath it.
  const py::handle function = detail::get_function(callable);
  if (!function || !PyCFunction_Check(function.ptr())) return nullptr;
  const py::handle self = PyCFunction_GET_SELF(function.ptr());
  if (!self || !py::isinstance<py::capsule>(self)) return nullptr;
  const auto capsule = py::reinterpret_borrow<py::capsule>(self);
  // Without this check, another capsule in the self slot would be read as a record.
  if (!detail::is_function_record_capsule(capsule)) return nullptr;
  return capsule.get_pointer<detail::function_record>();
}

void VisitFunction(py::handle callable,
                   const std::function<void(detail::function_record&)>& visit) {
  if (detail::function_record* record = FunctionRecord(callable)) visit(*record);
}

// A class attribute's functions: a method or constructor, a static
// method's function, or a property's accessors.
void VisitAttribute(py::handle attribute,
                    const std::function<void(detail::function_record&)>& visit) {
  // An accessor that is None or no function of the library yields no record, so it is skipped.
  if (PyObject_TypeCheck(attribute.ptr(), &PyProperty_Type)) {
    for (const char* accessor : {"fget", "fset", "fdel"}) {
      VisitFunction(attribute.attr(accessor), visit);
    }
  } else if (PyObject_TypeCheck(attribute.ptr(), &PyStaticMethod_Type)) {
    VisitFunction(attribute.attr("__func__"), visit);
  } else {
    VisitFunction(attribute, visit);
  }
}

}  // namespace

void ForEachClassOfModule(
    py::module_& module,
    const std::function<void(PyTypeObject*, detail::type_info*)>& visit) {
  for (auto item : py::reinterpret_borrow<py::dict>(module.attr("__dict__"))) {
    if (!PyType_Check(item.second.ptr())) continue;
    auto* type = reinterpret_cast<PyTypeObject*>(item.second.ptr());
    detail::type_info* info = detail::get_type_info(type);
    // A class derived in Python from a registered one yields its base's info, so the info must
    // name the class itself for the class to be visited.
    if (info != nullptr && info->type == type) visit(type, info);
  }
}

void ForEachFunctionOfModule(py::module_& module,
                             const std::function<void(detail::function_record&)>& visit) {
  for (auto item : py::reinterpret_borrow<py::dict>(module.attr("__dict__"))) {
    // Classes are skipped here, since their attributes are walked below.
    if (!PyType_Check(item.second.ptr())) VisitFunction(item.second, visit);
  }
  ForEachClassOfModule(module, [&visit](PyTypeObject* type, detail::type_info*) {
    for (auto attribute : py::reinterpret_borrow<py::dict>(type->tp_dict)) {
      VisitAttribute(attribute.second, visit);
    }
  });
}

}  // namespace taviron::python
