/*
 * Raises a RuntimeWarning naming the linear algebra library's file when TakeLapackMissingNotice
 * reports that it could not be opened.
 */
#include "bindings/slow_path_warning.h"

#include <string>

#include <pybind11/pybind11.h>

#include "simulator/lapack_library.h"

namespace taviron::python {

void WarnOfSlowDecompositions() {
  if (!TakeLapackMissingNotice()) return;
  const std::string text = std::string("TavironLib could not open the linear algebra library ") +
                           LapackLibraryFile() +
                           " (OpenBLAS, from the scipy-openblas32 package); large matrices are "
                           "decomposed by a slower method";
  // A nonzero return means the warning became an exception, for instance under a warnings filter
  // set to "error"; it is rethrown as it stands.
  if (PyErr_WarnEx(PyExc_RuntimeWarning, text.c_str(), 1) != 0) {
    throw pybind11::error_already_set();
  }
}

}  // namespace taviron::python
