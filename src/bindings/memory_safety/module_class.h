#ifndef TAVIRON_BINDINGS_MEMORY_SAFETY_MODULE_CLASS_H
#define TAVIRON_BINDINGS_MEMORY_SAFETY_MODULE_CLASS_H

#include <pybind11/pybind11.h>

#include "bindings/memory_safety/instance_set_up.h"
#include "bindings/memory_safety/module_metaclass.h"

namespace taviron::python {

// Every class of the module is registered through ModuleClass, as
// `ModuleClass<pybind11::class_<T, Holder>> cls(m, "Name");` or
// `ModuleClass<pybind11::enum_<T>>`: the class is made with the module's
// metaclass (module_metaclass.h) and given its own instance set-up
// (instance_set_up.h), the two steps that can only be given as the class is
// made. The rest is applied once the whole module is registered
// (safe_steps.h), and the import fails naming a class made otherwise.
template <typename Class>
class ModuleClass : public Class {
 public:
  template <typename... Extra>
  ModuleClass(pybind11::handle scope, const char* name, const Extra&... extra)
      : Class(scope, name,
              pybind11::metaclass(reinterpret_cast<PyObject*>(ModuleMetaclass())), extra...) {
    InstanceSetUpOf<typename Class::type>::Install();
  }
};

}  // namespace taviron::python

#endif
