#ifndef TAVIRON_BINDINGS_MEMORY_SAFETY_PYTHON_ERRORS_H
#define TAVIRON_BINDINGS_MEMORY_SAFETY_PYTHON_ERRORS_H

#include <Python.h>

namespace taviron::python {

// Raises the exception being handled as the Python error it stands for:
// pybind11::error_already_set as its own error, std::bad_alloc as
// MemoryError, the binding library's error for a Python error that became
// MemoryError as the library took it up (IsErrorLostToMemory) as
// MemoryError, any other std::exception as RuntimeError with its text, and
// anything else as RuntimeError. A thread's forced unwind (its
// cancellation) passes on. Called only inside a catch block: every C entry
// through which Python reaches the module and that runs C++ code ends in
// `catch (...) { RaiseHandledException(); return <its failure>; }`, so
// that no exception leaves through the interpreter's C frames, where it
// would end the process.
void RaiseHandledException();

// Raises `type` with the message that `format` and the arguments make, as
// PyErr_Format does, except when the message cannot be allocated: then the
// MemoryError stays raised (PyErr_Format raises `type` without a message).
void RaiseFormatted(PyObject* type, const char* format, ...);

}  // namespace taviron::python

#endif
