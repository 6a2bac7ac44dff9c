#include "bindings/memory_safety/checked_results.h"

#include <unordered_map>

#include "bindings/memory_safety/module_functions.h"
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

}  // namespace

void CheckResultConversions(py::module_& module) {
  ForEachFunctionOfModule(module, [](detail::function_record& first) {
    for (detail::function_record* record = &first; record != nullptr; record = record->next) {
      if (record->impl == &CallChecked) continue;
      Implementations()[record] = record->impl;
      record->impl = &CallChecked;
    }
  });
}

bool HasCheckedResult(const detail::function_record& record) {
  return record.impl == &CallChecked && Implementations().count(&record) == 1;
}

}  // namespace taviron::python
