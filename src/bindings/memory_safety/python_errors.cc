/*
 * Turns the C++ exception being handled, or a formatted message, into the raised Python error.
 */
#include "bindings/memory_safety/python_errors.h"

#include <cstdarg>
#include <exception>
#include <new>

#include <cxxabi.h>
#include <pybind11/pybind11.h>

#include "bindings/memory_safety/pending_memory_error.h"

namespace taviron::python {

// The order of the catches matters: std::bad_alloc is itself a std::exception, so it must come
// before the general std::exception case.
void RaiseHandledException() {
  try {
    throw;
  } catch (pybind11::error_already_set& error) {
    error.restore();
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (abi::__forced_unwind&) {
    throw;  // a thread being cancelled unwinds through
  } catch (const std::exception& error) {
    if (IsErrorLostToMemory(error.what())) {
      PyErr_NoMemory();
    } else {
      PyErr_SetString(PyExc_RuntimeError, error.what());
    }
  } catch (...) {
    PyErr_SetString(PyExc_RuntimeError, "unknown error in a call of the module");
  }
}

void RaiseFormatted(PyObject* type, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  PyObject* const message = PyUnicode_FromFormatV(format, arguments);
  va_end(arguments);
  // The failed formatting has left its MemoryError raised, and returning keeps it.
  if (message == nullptr) return;
  PyErr_SetObject(type, message);
  Py_DECREF(message);
}

}  // namespace taviron::python
