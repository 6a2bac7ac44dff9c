/*
 * Registers QuantumCircuit's constructors and properties, then binds each method table in the
 * listed order, which sets the registration and overload order; every parameter default comes from
 * one shared DefaultValues.
 */
#include "bindings/circuit/register_quantum_circuit.h"

#include "bindings/circuit/circuit_method_tables.h"
#include "bindings/circuit/constructors_and_properties.h"
#include "bindings/circuit/default_values.h"
#include "bindings/circuit/method_table.h"
#include "bindings/memory_safety/module_class.h"

namespace taviron::python {

void RegisterQuantumCircuit(pybind11::module_& m) {
  ModuleClass<QuantumCircuitClass> cls(m, "QuantumCircuit");
  const DefaultValues defaults;
  BindConstructorsAndProperties(cls, defaults);
  // Reordering these tables changes the order in which the overloads are registered.
  for (const MethodTable& table : {
           FixedOneQubitGateMethods(),
           AngleOneQubitGateMethods(),
           TwoQubitGateMethods(),
           ThreeQubitGateMethods(),
           MeasureAndQueryMethods(),
           OutputMethods(),
           MultiControlledGateMethods(),
           CompositionMethods(),
       }) {
    BindTable(cls, defaults, table);
  }
}

}  // namespace taviron::python
