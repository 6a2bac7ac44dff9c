#include "bindings/memory_safety/safe_instances.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "bindings/memory_safety/module_functions.h"
#include "bindings/memory_safety/python_errors.h"
#include "bindings/memory_safety/registered_bases_cache.h"

namespace taviron::python {

namespace py = pybind11;
namespace detail = pybind11::detail;

namespace {

using InitInstance = void (*)(detail::instance*, const void*);

// A class made safe: its type information and the binding library's own
// step that enters an instance in the table and sets up the holder.
struct InitSlot {
  const detail::type_info* info = nullptr;
  InitInstance library_step = nullptr;
};

// Every class of the module has a slot, and the step that replaces the
// library's is the slot's own function, which knows the class it sets up as
// the library's step does. An instance of a Python class derived from two
// of the module's classes holds an object of each, and the class of the
// instance does not say which of them a step is setting up. Filled while the
// module is defined, read only afterwards, always with the interpreter lock
// held.
constexpr std::size_t kInitSlots = 128;

std::array<InitSlot, kInitSlots>& InitSlots() {
  static std::array<InitSlot, kInitSlots> slots;
  return slots;
}

// Frees an instance that was allocated but never laid out, without the
// class's deallocation, which would read the layout.
void FreeUnlaidInstance(PyObject* self) {
  PyTypeObject* type = Py_TYPE(self);
  if (PyType_IS_GC(type)) PyObject_GC_UnTrack(self);
  type->tp_free(self);
  Py_DECREF(type);  // the allocation of an instance of a heap type holds its type
}

// The class's __new__ (Python calls the class): NULL with MemoryError set
// when the instance cannot be made. A class derived in Python, whose own
// tp_new is Python's call of its __new__ attribute, comes here before the
// library first looks it up, and its entry in the library's cache is made
// safely first.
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

// Enters the instance in the library's table and sets up its holder, as
// the library's own step does, except when it fails (memory running out):
// an object that the caller gave in a holder (holder_ptr) is then left to
// that holder, which still owns it, and the instance forgets it.
void InitInstanceSafely(const InitSlot& slot, detail::instance* inst, const void* holder_ptr) {
  detail::value_and_holder v_h = inst->get_value_and_holder(slot.info);
  const auto forget_callers_object = [&v_h, holder_ptr] {
    if (holder_ptr != nullptr && !v_h.holder_constructed()) v_h.value_ptr() = nullptr;
  };
  const bool entered_here = !v_h.instance_registered();
  if (entered_here) {
    try {
      detail::register_instance(inst, v_h.value_ptr(), v_h.type);
    } catch (...) {
      forget_callers_object();
      throw;
    }
    v_h.set_instance_registered();
  }
  try {
    slot.library_step(inst, holder_ptr);  // finds the instance entered: sets up the holder
  } catch (...) {
    if (entered_here) {
      detail::deregister_instance(inst, v_h.value_ptr(), v_h.type);
      v_h.set_instance_registered(false);
    }
    forget_callers_object();
    throw;
  }
}

template <std::size_t Slot>
void InitInstanceOfSlot(detail::instance* inst, const void* holder_ptr) {
  InitInstanceSafely(InitSlots()[Slot], inst, holder_ptr);
}

template <std::size_t... Slot>
constexpr std::array<InitInstance, sizeof...(Slot)> SlotSteps(std::index_sequence<Slot...>) {
  return {&InitInstanceOfSlot<Slot>...};
}

constexpr std::array<InitInstance, kInitSlots> kSlotSteps =
    SlotSteps(std::make_index_sequence<kInitSlots>());

// Gives the class the step of a free slot, once.
void SetUpInstancesSafely(detail::type_info* info) {
  std::array<InitSlot, kInitSlots>& slots = InitSlots();
  for (std::size_t slot = 0; slot < kInitSlots; ++slot) {
    if (slots[slot].info == info) return;
    if (slots[slot].info != nullptr) continue;
    slots[slot] = InitSlot{info, info->init_instance};
    info->init_instance = kSlotSteps[slot];
    return;
  }
  throw std::length_error("the module has more classes than the " + std::to_string(kInitSlots) +
                          " slots of its safe instance set-up");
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

void MakeClassSafe(PyTypeObject* type, detail::type_info* info) {
  type->tp_new = &NewInstanceForPython;
  const auto attribute = py::reinterpret_steal<py::object>(
      PyCFunction_NewEx(&new_attribute_definition, reinterpret_cast<PyObject*>(type), nullptr));
  if (!attribute) throw py::error_already_set();
  if (PyDict_SetItemString(type->tp_dict, "__new__", attribute.ptr()) != 0) {
    throw py::error_already_set();
  }
  PyType_Modified(type);
  type->tp_alloc = &AllocateOrThrow;
  SetUpInstancesSafely(info);
}

}  // namespace

void MakeInstancesSafe(py::module_& module) { ForEachClassOfModule(module, &MakeClassSafe); }

bool HasSafeInstances(PyTypeObject* type, const detail::type_info* info) {
  const auto slot = std::find(kSlotSteps.begin(), kSlotSteps.end(), info->init_instance);
  if (slot == kSlotSteps.end() || InitSlots()[slot - kSlotSteps.begin()].info != info) return false;
  PyObject* const attribute = PyDict_GetItemString(type->tp_dict, "__new__");  // borrowed
  return type->tp_new == &NewInstanceForPython && type->tp_alloc == &AllocateOrThrow &&
         attribute != nullptr && PyCFunction_Check(attribute) &&
         PyCFunction_GET_FUNCTION(attribute) == new_attribute_definition.ml_meth;
}

namespace safe_instances_detail {

py::object NewEmptyInstance(PyTypeObject* type) {
  PyObject* self = NewInstanceForPython(type, nullptr, nullptr);
  if (self == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(self);
}

}  // namespace safe_instances_detail

}  // namespace taviron::python
