#include "bindings/python_output.h"

#include <stdexcept>
#include <string>
#include <utility>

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

// The dict of the sys module, where print finds sys.stdout (borrowed): found
// at its first use through the interned name "sys" and kept for the
// process, as the interpreter keeps it. Null with the error raised:
// RuntimeError "lost sys.stdout" when there is no sys module, MemoryError
// when memory ran out on the way. PySys_GetObject, which reads the same
// dict, makes its name anew at every call and reports a failure to do so
// as a missing sys.stdout; a look-up of the module by name raises and
// clears an AttributeError of the import system at every call.
PyObject* SysDict() {
  static PyObject* sys_name = nullptr;
  static PyObject* dict = nullptr;
  if (dict != nullptr) return dict;
  if (InternedName(sys_name, "sys") == nullptr) return nullptr;
  PyObject* const sys = PyImport_GetModule(sys_name);
  if (sys == nullptr) {
    if (PyErr_Occurred() == nullptr) PyErr_SetString(PyExc_RuntimeError, "lost sys.stdout");
    return nullptr;
  }
  dict = PyModule_GetDict(sys);
  Py_INCREF(dict);
  Py_DECREF(sys);
  return dict;
}

// sys.stdout (a new reference), or null with the error raised, as SysDict.
PyObject* LookUpStandardOutput() {
  static PyObject* stdout_name = nullptr;
  if (InternedName(stdout_name, "stdout") == nullptr) return nullptr;
  PyObject* const dict = SysDict();
  if (dict == nullptr) return nullptr;
  PyObject* const file = PyDict_GetItemWithError(dict, stdout_name);  // borrowed
  if (file == nullptr) {
    if (PyErr_Occurred() == nullptr) PyErr_SetString(PyExc_RuntimeError, "lost sys.stdout");
    return nullptr;
  }
  Py_INCREF(file);
  return file;
}

}  // namespace

StandardOutput::StandardOutput()
    : file_(CallIntoPython([] { return LookUpStandardOutput(); })) {
  if (file_ == nullptr) throw py::error_already_set();
}

StandardOutput::~StandardOutput() {
  // The last release of the file may run Python.
  CallIntoPython([file = file_] {
    Py_DECREF(file);
    return true;
  });
}

void StandardOutput::Print(py::object text) const {
  PyObject* const line = text.release().ptr();
  const bool printed = CallIntoPython([line, file = file_] {
    const bool done = file == Py_None || (PyFile_WriteObject(line, file, Py_PRINT_RAW) == 0 &&
                                          PyFile_WriteString("\n", file) == 0);
    Py_DECREF(line);
    return done;
  });
  if (!printed) throw py::error_already_set();
}

void PrintToStdout(py::object text) { StandardOutput().Print(std::move(text)); }

namespace {

// The text of the Python error that `error` holds: its type's name, then
// ": " and str() of the error when that is not empty. Read with the
// interpreter lock held. The binding library's what() composes its text
// inside a noexcept function, so that memory running out there ends the
// process; here it throws std::bad_alloc, and an error whose str() fails is
// named by its type alone.
std::string PythonErrorText(const py::error_already_set& error) {
  PyObject* const type = error.type().ptr();
  std::string text = PyType_Check(type) ? reinterpret_cast<PyTypeObject*>(type)->tp_name : "error";
  PyObject* const message = CallIntoPython([value = error.value().ptr()] {
    return value == nullptr ? nullptr : PyObject_Str(value);
  });
  Py_ssize_t size = 0;
  const char* const utf8 = message == nullptr ? nullptr : PyUnicode_AsUTF8AndSize(message, &size);
  if (utf8 == nullptr) PyErr_Clear();
  try {
    if (size > 0) text.append(": ").append(utf8, static_cast<size_t>(size));
  } catch (...) {
    Py_DECREF(message);
    throw;
  }
  Py_XDECREF(message);
  return text;
}

void PrintOnWorkerThread(const std::string& line) {
  bool failed = false;
  std::string failure;
  RunWithInterpreter([&line, &failed, &failure] {
    try {
      PrintToStdout(py::cast(line));
    } catch (py::error_already_set& error) {
      failed = true;
      failure = PythonErrorText(error);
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
