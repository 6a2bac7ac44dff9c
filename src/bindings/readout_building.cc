/*
 * Reports memory that runs out while a readout's Python value is built as a MemoryBudgetError
 * stating what the readout needs. ShotTextList sizes the list of shot texts first, then builds it
 * inside BuildReadout, which sends a std::bad_alloc or a Python MemoryError to RanOutBuilding.
 */
#include "bindings/readout_building.h"

#include <cstdint>

#include "execution/result_memory.h"

namespace taviron::python {

namespace py = pybind11;

void RanOutBuilding(const std::string& what, double bytes) {
  // Throws the budget's own refusal when the room left is now below `bytes`; otherwise control
  // falls through to the text about running out.
  RequireWithinBudget(what, bytes);
  throw MemoryBudgetError(what + " needs " + MemorySizeText(bytes) +
                          ", and the memory ran out while it was built");
}

py::list ShotTextList(const ShotTexts& shots) {
  const std::vector<std::string>& texts = shots.texts;
  // The first text's length stands for every shot's width; an empty list counts as zero width.
  const double bytes = MemoryReadoutBytes(static_cast<int64_t>(texts.size()),
                                          texts.empty() ? 0 : texts.front().size());
  return BuildReadout(shots.what, bytes, [&] {
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(texts.size()));
    if (list == nullptr) throw py::error_already_set();
    // Owned before it is filled, so a failed decode releases the list together with the items
    // already set.
    py::list owned = py::reinterpret_steal<py::list>(list);
    for (size_t i = 0; i < texts.size(); ++i) {
      PyObject* text = PyUnicode_DecodeUTF8(texts[i].data(),
                                            static_cast<Py_ssize_t>(texts[i].size()), nullptr);
      if (text == nullptr) throw py::error_already_set();
      PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), text);
    }
    return owned;
  });
}

}  // namespace taviron::python
