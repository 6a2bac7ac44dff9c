#include "bindings/memory_safety/registered_bases_cache.h"

#include <iterator>

#include <pybind11/pybind11.h>

#include "bindings/memory_safety/python_errors.h"

// The class holds the capsule that drops its entry in the field tp_cache,
// which CPython 3.9 to 3.13 neither reads nor sets for a class made in
// Python and releases only as it deallocates the class (type_dealloc), after
// the class's weak references are cleared; a garbage collection clears a
// class (type_clear) without it. Another release must be read again before
// it is admitted (SafeStepsTest.AClassDerivedInPythonHasItsCacheEntryForItsLifeOnly
// fails where the capsule goes earlier, or never).
#if PY_VERSION_HEX < 0x03090000 || PY_VERSION_HEX >= 0x030E0000
#error "the entry of a class derived in Python is dropped through its tp_cache, read for CPython 3.9 to 3.13"
#endif

namespace taviron::python {

namespace py = pybind11;
namespace detail = pybind11::detail;

namespace {

constexpr const char* kKeeperName = "TavironLib registered bases entry";

// The destructor of the capsule that a class holds: drops the class's entry
// and its lines of the library's cache of overrides, as the library's own
// weak reference does. Allocates nothing.
void ForgetClass(PyObject* keeper) {
  auto* const type = static_cast<PyTypeObject*>(PyCapsule_GetPointer(keeper, kKeeperName));
  detail::internals& internals = detail::get_internals();
  internals.registered_types_py.erase(type);
  auto& overrides = internals.inactive_override_cache;
  for (auto line = overrides.begin(); line != overrides.end();) {
    line = line->first == reinterpret_cast<PyObject*>(type) ? overrides.erase(line)
                                                            : std::next(line);
  }
}

// 1 when `type` holds the capsule of its entry already (an entry dropped
// while its class lives is made again, under the same capsule), 0 when it
// holds nothing, -1 with RuntimeError when the field holds something else.
int HoldsKeeper(PyTypeObject* type) {
  PyObject* const held = type->tp_cache;
  if (held == nullptr) return 0;
  if (PyCapsule_IsValid(held, kKeeperName) != 0) return 1;
  PyErr_Format(PyExc_RuntimeError, "the class %.200s holds another object in its tp_cache",
               type->tp_name);
  return -1;
}

}  // namespace

bool CacheRegisteredBases(PyTypeObject* type) {
  auto& types = detail::get_internals().registered_types_py;
  if (types.find(type) != types.end()) return true;
  const int holds_keeper = HoldsKeeper(type);
  if (holds_keeper < 0) return false;
  py::object keeper;
  if (holds_keeper == 0) {
    keeper = py::reinterpret_steal<py::object>(PyCapsule_New(type, kKeeperName, &ForgetClass));
    if (!keeper) return false;
  }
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
    return false;  // the capsule dropped finds no entry to drop
  }
  if (keeper) type->tp_cache = keeper.release().ptr();
  return true;
}

bool HasRegisteredBasesCached(PyTypeObject* type) {
  const auto& types = detail::get_internals().registered_types_py;
  return types.find(type) != types.end();
}

}  // namespace taviron::python
