/*
 * Fills the Python module: runs each registration function in turn, sets the version, credits and
 * author attributes, then calls MakeModuleSafe.
 */
#include "bindings/module_registrations.h"

#include "bindings/circuit/register_quantum_circuit.h"
#include "bindings/memory_safety/safe_steps.h"

namespace taviron::python {

namespace py = pybind11;

void DefineModule(py::module_& m) {
  RegisterJobMonitorAndStatus(m);
  RegisterRegisters(m);
  RegisterJob(m);
  RegisterResult(m);
  RegisterBackend(m);
  RegisterProvider(m);
  RegisterQasmReader(m);
  RegisterGateClasses(m);
  RegisterQuantumCircuit(m);
  m.attr("__version__") = py::str("0.2.1");
  m.attr("__credits__") = py::str("Built on pybind11 and Eigen.");
  m.attr("__author__") = py::str("The TavironLib developers");
  // Runs last, after every class and attribute has been added, so it sees the whole module.
  MakeModuleSafe(m);
}

}  // namespace taviron::python
