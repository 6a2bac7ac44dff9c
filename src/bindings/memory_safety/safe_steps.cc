#include "bindings/memory_safety/safe_steps.h"

#include <cstddef>
#include <stdexcept>

#include "bindings/memory_safety/checked_results.h"
#include "bindings/memory_safety/module_functions.h"
#include "bindings/memory_safety/pending_memory_error.h"
#include "bindings/memory_safety/safe_calls.h"
#include "bindings/memory_safety/safe_instances.h"

namespace taviron::python {

namespace py = pybind11;
namespace detail = pybind11::detail;

namespace {

// The name of a function as Python spells it: Class.method or function.
std::string FunctionName(const detail::function_record& record) {
  std::string name = record.name != nullptr ? record.name : "?";
  if (record.scope && PyType_Check(record.scope.ptr())) {
    name = std::string(reinterpret_cast<PyTypeObject*>(record.scope.ptr())->tp_name) + "." + name;
  }
  return name;
}

// How many lines the import error lists before it counts the rest.
constexpr std::size_t kListed = 8;

}  // namespace

std::vector<std::string> SafeStepsNotInPlace(py::module_& module) {
  std::vector<std::string> missing;
  if (!PendingMemoryErrorsKept()) missing.push_back("the translation of memory errors");
  if (!KeywordCopiesChecked()) missing.push_back("the checked copy of keywords (PyDict_Copy)");
  ForEachClassOfModule(module, [&missing](PyTypeObject* type, detail::type_info* info) {
    if (!HasSafeInstances(type, info)) {
      missing.push_back(std::string("the instance steps of ") + type->tp_name);
    }
  });
  ForEachFunctionOfModule(module, [&missing](detail::function_record& first) {
    if (!HasSafeCallStep(first)) missing.push_back("the call step of " + FunctionName(first));
    for (const detail::function_record* record = &first; record != nullptr;
         record = record->next) {
      if (!HasCheckedResult(*record)) {
        missing.push_back("the result conversion of " + FunctionName(*record));
      }
    }
  });
  return missing;
}

void MakeModuleSafe(py::module_& module) {
  MakeInstancesSafe(module);
  KeepPendingMemoryErrors();
  CheckResultConversions(module);
  MakeCallsSafe(module);
  RequireSafeStepsInPlace(module);
}

void RequireSafeStepsInPlace(py::module_& module) {
  const std::vector<std::string> missing = SafeStepsNotInPlace(module);
  if (missing.empty()) return;
  std::string message =
      "TavironLib cannot make memory running out safe with this build of pybind11: not in place: ";
  for (std::size_t k = 0; k < missing.size() && k < kListed; ++k) {
    message += (k == 0 ? "" : "; ") + missing[k];
  }
  if (missing.size() > kListed) {
    message += "; and " + std::to_string(missing.size() - kListed) + " more";
  }
  throw std::runtime_error(message);
}

}  // namespace taviron::python
