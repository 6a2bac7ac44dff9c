#include "bindings/memory_safety/safe_calls.h"

#include <stdexcept>
#include <string>

#include "bindings/memory_safety/python_errors.h"
#include "bindings/memory_safety/module_functions.h"

namespace taviron::python {

namespace py = pybind11;
namespace detail = pybind11::detail;

namespace {

// The binding library's call step, which every function it makes has.
struct LibraryCallStep : py::cpp_function {
  using py::cpp_function::dispatcher;
};

// The call step of every function of the module: the library's, with what
// escapes it turned into the call's Python exception.
PyObject* CallSafely(PyObject* self, PyObject* args, PyObject* kwargs) {
  try {
    return LibraryCallStep::dispatcher(self, args, kwargs);
  } catch (...) {
    RaiseHandledException();
    return nullptr;
  }
}

const PyCFunction kLibraryCallStep =
    reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&LibraryCallStep::dispatcher));
const PyCFunction kSafeCallStep =
    reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&CallSafely));

}  // namespace

void MakeCallsSafe(py::module_& module) {
  ForEachFunctionOfModule(module, [](detail::function_record& record) {
    PyMethodDef* definition = record.def;
    if (definition == nullptr || definition->ml_meth == kSafeCallStep) return;
    if (definition->ml_meth != kLibraryCallStep) {
      throw std::logic_error(std::string("the call step of ") + record.name +
                             " is not the binding library's");
    }
    definition->ml_meth = kSafeCallStep;
  });
}

bool HasSafeCallStep(const detail::function_record& first) {
  return first.def != nullptr && first.def->ml_meth == kSafeCallStep;
}

namespace {

// Copies made through the checked copy, counted for KeywordCopiesChecked.
unsigned long checked_copies = 0;

}  // namespace

bool KeywordCopiesChecked() {
  const unsigned long before = checked_copies;
  const py::dict empty;
  const auto copy = py::reinterpret_steal<py::object>(PyDict_Copy(empty.ptr()));
  return checked_copies == before + 1;
}

}  // namespace taviron::python

// The binding library's call step copies the keyword arguments of a call
// with PyDict_Copy and uses the copy without a check. The module is linked
// with --wrap=PyDict_Copy (CMakeLists.txt), which sends every call of
// PyDict_Copy in the module here: a copy that Python could not allocate
// throws, inside the call step's exception handling, which raises the
// pending MemoryError.
extern "C" PyObject* __real_PyDict_Copy(PyObject* dict);

extern "C" PyObject* __wrap_PyDict_Copy(PyObject* dict) {
  PyObject* copy = __real_PyDict_Copy(dict);
  if (copy == nullptr) throw pybind11::error_already_set();
  ++taviron::python::checked_copies;  // the interpreter lock is held
  return copy;
}
