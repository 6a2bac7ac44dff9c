// The module's entry point. Written out by hand rather than through
// PYBIND11_MODULE so that every step, the binding library's set-up and the
// creation of the module object included, runs inside the exception
// handlers: no failure can leave this function as a C++ exception and end
// the process; each becomes the import's ImportError.

#include <exception>

#include <pybind11/pybind11.h>

#include "bindings/exit_hook.h"
#include "bindings/fork_hook.h"
#include "bindings/module_registrations.h"
#include "foundation/python_version_check.h"

namespace taviron::python {

namespace py = pybind11;

namespace {

#define TAVIRON_TEXT(x) #x
#define TAVIRON_VERSION_TEXT(major, minor) TAVIRON_TEXT(major) "." TAVIRON_TEXT(minor)
// The interpreter's major.minor that this module file was built against.
constexpr const char* kCompiledForPython =
    TAVIRON_VERSION_TEXT(PY_MAJOR_VERSION, PY_MINOR_VERSION);

// Single-phase module without per-module state, docstring or method table.
// m_size is 0, not -1: CPython 3.9 to 3.13 (the versions the build admits,
// interpreter_access.cc) call PyInit_TavironLib again at every import after
// the first, where -1 would have them copy the first module's dict into the
// new module. Inside a sub-interpreter that copy would hand it the main
// interpreter's objects; the call refuses there instead, and in the main
// interpreter (an import after `del sys.modules["TavironLib"]`) it makes a
// new module that holds what the first one held when it was made. The
// tests import the module inside a sub-interpreter after the main
// interpreter did, and again in the main interpreter.
PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT,
    "TavironLib",  // m_name
    nullptr,       // m_doc
    0,             // m_size
    nullptr,       // m_methods
    nullptr,       // m_slots
    nullptr,       // m_traverse
    nullptr,       // m_clear
    nullptr,       // m_free
};

constexpr int kModuleApiVersion = 1013;

// A copy of the first module's dict as it was made; null until then.
PyObject* first_module_contents = nullptr;

// The module runs in the main interpreter only: its worker threads take the
// main interpreter's lock (PyGILState_Ensure), which a sub-interpreter's
// thread would wait for while it holds it, and the binding library keeps one
// state for the process. Nothing here may call into either before the
// check.
constexpr const char* kSubInterpreterRefusal =
    "TavironLib cannot be imported in a sub-interpreter: it runs in the main interpreter only "
    "(its worker threads enter the main interpreter, and pybind11 2.10, which it is built on, "
    "does not support sub-interpreters)";

bool InMainInterpreter() { return PyInterpreterState_Get() == PyInterpreterState_Main(); }

// A new module object that holds what the first one held when it was made.
py::module_ ModuleMadeAgain() {
  PyObject* created = PyModule_Create2(&module_definition, kModuleApiVersion);
  if (created == nullptr) {
    throw py::error_already_set();
  }
  py::module_ module = py::reinterpret_steal<py::module_>(created);
  if (PyDict_Update(PyModule_GetDict(created), first_module_contents) != 0) {
    throw py::error_already_set();
  }
  return module;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) PyObject* PyInit_TavironLib() {
  const char* interpreter_version = Py_GetVersion();
  if (!PythonVersionMatches(interpreter_version, kCompiledForPython)) {
    PyErr_SetString(PyExc_ImportError,
                    PythonVersionMismatchMessage(kCompiledForPython,
                                                 interpreter_version)
                        .c_str());
    return nullptr;
  }
  if (!InMainInterpreter()) {
    PyErr_SetString(PyExc_ImportError, kSubInterpreterRefusal);
    return nullptr;
  }
  try {
    if (first_module_contents != nullptr) {
      return ModuleMadeAgain().release().ptr();
    }
    py::detail::get_internals();
    PyObject* created = PyModule_Create2(&module_definition, kModuleApiVersion);
    if (created == nullptr) {
      throw py::error_already_set();
    }
    // Owns the module: on failure it is released here, never handed out.
    py::module_ module = py::reinterpret_steal<py::module_>(created);
    DefineModule(module);
    InstallExitHook();
    InstallForkHook();
    first_module_contents = PyDict_Copy(PyModule_GetDict(created));
    if (first_module_contents == nullptr) {
      throw py::error_already_set();
    }
    return module.release().ptr();
  } catch (py::error_already_set& error) {
    py::raise_from(error, PyExc_ImportError, "initialization failed");
    return nullptr;
  } catch (const std::exception& error) {
    PyErr_SetString(PyExc_ImportError, error.what());
    return nullptr;
  } catch (...) {
    PyErr_SetString(PyExc_ImportError, "initialization failed");
    return nullptr;
  }
}

}  // namespace taviron::python
