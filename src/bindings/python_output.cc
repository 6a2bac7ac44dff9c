#include "bindings/python_output.h"

#include <stdexcept>
#include <string>

#include <pybind11/pybind11.h>

#include "bindings/interpreter_access.h"

namespace taviron::python {

namespace py = pybind11;

namespace {

// An interned name, made at its first use and kept for the process; null,
// with MemoryError raised, while it cannot be made.
PyObject* InternedName(PyObject*& name, const char* text) {
  if (name == nullptr) name = PyUnicode_InternFromString(text);
  return name;
}

// sys.stdout (a new reference), or null with the error raised: RuntimeError
// "lost sys.stdout" when sys has none, MemoryError when memory ran out on
// the way. Looked up by interned names, as print does, so that a lookup
// needs no memory of its own (PySys_GetObject makes its name anew and
// reports a failure to do so as a missing sys.stdout).
PyObject* StandardOutput() {
  static PyObject* sys_name = nullptr;
  static PyObject* stdout_name = nullptr;
  if (InternedName(sys_name, "sys") == nullptr ||
      InternedName(stdout_name, "stdout") == nullptr) {
    return nullptr;
  }
  PyObject* const sys = PyImport_GetModule(sys_name);
  if (sys == nullptr) {
    if (PyErr_Occurred() == nullptr) PyErr_SetString(PyExc_RuntimeError, "lost sys.stdout");
    return nullptr;
  }
  PyObject* const file = PyObject_GetAttr(sys, stdout_name);
  Py_DECREF(sys);
  if (file == nullptr && PyErr_ExceptionMatches(PyExc_AttributeError)) {
    PyErr_SetString(PyExc_RuntimeError, "lost sys.stdout");
  }
  return file;
}

}  // namespace

void PrintToStdout(py::object text) {
  PyObject* const line = text.release().ptr();
  const bool printed = CallIntoPython([line] {
    // Held across the writes: another thread may replace sys.stdout
    // meanwhile, and the last release of either object may run Python.
    PyObject* const file = StandardOutput();
    bool done = file != nullptr;
    if (done && file != Py_None) {
      done = PyFile_WriteObject(line, file, Py_PRINT_RAW) == 0 &&
             PyFile_WriteString("\n", file) == 0;
    }
    Py_XDECREF(file);
    Py_DECREF(line);
    return done;
  });
  if (!printed) throw py::error_already_set();
}

namespace {

void PrintOnWorkerThread(const std::string& line) {
  bool failed = false;
  std::string failure;
  RunWithInterpreter([&line, &failed, &failure] {
    try {
      PrintToStdout(py::cast(line));
    } catch (py::error_already_set& error) {
      failed = true;
      failure = error.what();
    }
  });
  if (failed) {
    throw std::runtime_error(failure);
  }
}

}  // namespace

OutputSink PythonPrintSink() {
  return [](const std::string& line) {
    if (OnPythonThread()) {
      RunWithInterpreter([&line] { PrintToStdout(py::cast(line)); });
    } else {
      PrintOnWorkerThread(line);
    }
  };
}

}  // namespace taviron::python
