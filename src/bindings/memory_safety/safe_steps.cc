#include "bindings/memory_safety/safe_steps.h"

#include <array>
#include <cstddef>
#include <stdexcept>
#include <unordered_set>

#include "bindings/memory_safety/checked_results.h"
#include "bindings/memory_safety/class_assignment.h"
#include "bindings/memory_safety/default_init.h"
#include "bindings/memory_safety/instance_set_up.h"
#include "bindings/memory_safety/module_functions.h"
#include "bindings/memory_safety/module_metaclass.h"
#include "bindings/memory_safety/pending_memory_error.h"
#include "bindings/memory_safety/safe_calls.h"
#include "bindings/memory_safety/safe_instances.h"
#include "foundation/never_destroyed.h"

namespace taviron::python {

namespace py = pybind11;
namespace detail = pybind11::detail;

namespace {

// The C entries through which Python reaches a class of the module that the
// module replaces, each with the check that it is in place; the metaclass
// stands for its own steps (module_metaclass.h), among them the cache
// entries of classes derived in Python. The entries that it keeps allocate
// nothing of their own; README.md lists them all. Every other slot of a
// class is Python's call of one of the class's functions, whose steps are
// the functions' (SafeStepsNotInPlace).
struct ClassStep {
  const char* name;
  bool (*in_place)(PyTypeObject*);
  bool given_as_made;  // by ModuleClass as the class is made; the others by MakeModuleSafe
};

const std::array<ClassStep, 6> kClassSteps = {{
    {"the metaclass", &HasModuleMetaclass, true},
    {"the instance set-up", &HasSafeInstanceSetUp, true},
    {"the __new__", &HasSafeNew, false},
    {"the allocation", &HasSafeAllocation, false},
    {"the default __init__", &HasSafeDefaultInit, false},
    {"the __class__ setting", &HasSafeClassAssignment, false},
}};

// The classes and functions that MakeModuleSafe applied the steps to.
std::unordered_set<const void*>& MadeSafe() {
  static NeverDestroyed<std::unordered_set<const void*>> made_safe;
  return made_safe.get();
}

// The name of a function as Python spells it: Class.method or function.
std::string FunctionName(const detail::function_record& record) {
  std::string name = record.name != nullptr ? record.name : "?";
  if (record.scope && PyType_Check(record.scope.ptr())) {
    name = std::string(reinterpret_cast<PyTypeObject*>(record.scope.ptr())->tp_name) + "." + name;
  }
  return name;
}

MissingCause CauseFor(const void* class_or_function) {
  return MadeSafe().count(class_or_function) != 0 ? MissingCause::kLibraryRelease
                                                  : MissingCause::kRegisteredLate;
}

// What each cause says before the steps it names.
const char* Heading(MissingCause cause) {
  switch (cause) {
    case MissingCause::kLibraryRelease:
      return "Not in place with this build of pybind11";
    case MissingCause::kModuleLink:
      return "Not in place in the module's own link (PyDict_Copy is not wrapped: --wrap=PyDict_Copy)";
    case MissingCause::kRegisteredLate:
      return "Registered after the steps were applied";
    case MissingCause::kNotModuleClass:
      return "Registered without ModuleClass";
  }
  return "";
}

constexpr std::array<MissingCause, 4> kCauses = {
    MissingCause::kRegisteredLate, MissingCause::kNotModuleClass, MissingCause::kModuleLink,
    MissingCause::kLibraryRelease};

// How many steps the import error names for each cause before it counts
// the rest.
constexpr std::size_t kListed = 8;

}  // namespace

std::vector<MissingStep> SafeStepsNotInPlace(py::module_& module) {
  std::vector<MissingStep> missing;
  if (!PendingMemoryErrorsKept()) {
    missing.push_back({MissingCause::kLibraryRelease, "the translation of memory errors"});
  }
  if (!KeywordCopiesChecked()) {
    missing.push_back({MissingCause::kModuleLink, "the checked copy of keywords (PyDict_Copy)"});
  }
  ForEachClassOfModule(module, [&missing](PyTypeObject* type, detail::type_info*) {
    for (const ClassStep& step : kClassSteps) {
      if (step.in_place(type)) continue;
      const MissingCause cause = !step.given_as_made       ? CauseFor(type)
                                 : HasOwnInstanceSetUp(type) ? MissingCause::kLibraryRelease
                                                             : MissingCause::kNotModuleClass;
      missing.push_back({cause, std::string(step.name) + " of " + type->tp_name});
    }
  });
  ForEachFunctionOfModule(module, [&missing](detail::function_record& first) {
    const MissingCause cause = CauseFor(&first);
    if (!HasSafeCallStep(first)) {
      missing.push_back({cause, "the call step of " + FunctionName(first)});
    }
    for (const detail::function_record* record = &first; record != nullptr;
         record = record->next) {
      if (!HasCheckedResult(*record)) {
        missing.push_back({cause, "the result conversion of " + FunctionName(*record)});
      }
    }
  });
  return missing;
}

void MakeModuleSafe(py::module_& module) {
  ForEachClassOfModule(module, [](PyTypeObject* type, detail::type_info*) {
    GiveSafeDefaultInit(type);
    GiveSafeClassAssignment(type);
    MadeSafe().insert(type);
  });
  MakeInstancesSafe(module);
  KeepPendingMemoryErrors();
  CheckResultConversions(module);
  MakeCallsSafe(module);
  ForEachFunctionOfModule(module,
                          [](detail::function_record& first) { MadeSafe().insert(&first); });
  RequireSafeStepsInPlace(module);
}

void RequireSafeStepsInPlace(py::module_& module) {
  const std::vector<MissingStep> missing = SafeStepsNotInPlace(module);
  if (missing.empty()) return;
  std::string message = "TavironLib cannot make memory running out safe.";
  for (const MissingCause cause : kCauses) {
    std::size_t listed = 0;
    std::size_t more = 0;
    for (const MissingStep& step : missing) {
      if (step.cause != cause) continue;
      if (listed == kListed) {
        ++more;
        continue;
      }
      message += (listed == 0 ? std::string(" ") + Heading(cause) + ": " : "; ") + step.step;
      ++listed;
    }
    if (more > 0) message += "; and " + std::to_string(more) + " more";
    if (listed > 0) message += ".";
  }
  throw std::runtime_error(message);
}

}  // namespace taviron::python
