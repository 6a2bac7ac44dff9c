#ifndef TAVIRON_BINDINGS_READOUT_BUILDING_H
#define TAVIRON_BINDINGS_READOUT_BUILDING_H

// Building the Python value of a readout of the shots. Memory that runs out
// while it is built raises MemoryError saying how much the readout needs, as
// the check made before it (execution/result_memory.h) does: never a bare
// MemoryError, nor the binding library's RuntimeError for a list it could
// not allocate.

#include <new>
#include <string>
#include <utility>
#include <vector>

#include <pybind11/pybind11.h>

#include "foundation/memory_budget.h"

namespace taviron::python {

// Raises MemoryBudgetError for `what`, which needs `bytes`: the budget's own
// refusal when the room left is now below it, else a text saying that the
// memory ran out while it was built.
[[noreturn]] void RanOutBuilding(const std::string& what, double bytes);

// build(), with memory that runs out inside it reported as RanOutBuilding.
template <typename Build>
auto BuildReadout(const std::string& what, double bytes, Build&& build) -> decltype(build()) {
  try {
    return std::forward<Build>(build)();
  } catch (const MemoryBudgetError&) {
    throw;
  } catch (const std::bad_alloc&) {
  } catch (pybind11::error_already_set& error) {
    if (!error.matches(PyExc_MemoryError)) throw;
  }
  RanOutBuilding(what, bytes);
}

// The texts of a run's shots as a Python list of str, for the readouts that
// hand them out (`what` names the readout, as "get_memory() of 5 shots").
struct ShotTexts {
  std::vector<std::string> texts;
  std::string what;
};

// The list itself.
pybind11::list ShotTextList(const ShotTexts& shots);

}  // namespace taviron::python

namespace pybind11::detail {

// Shown as List[str] in signatures, as the binding library shows a list of str.
template <>
struct type_caster<taviron::python::ShotTexts> {
  PYBIND11_TYPE_CASTER(taviron::python::ShotTexts, const_name("List[str]"));
  bool load(handle, bool) { return false; }
  static handle cast(const taviron::python::ShotTexts& shots, return_value_policy, handle) {
    return taviron::python::ShotTextList(shots).release();
  }
};

}  // namespace pybind11::detail

#endif
