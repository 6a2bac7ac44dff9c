// The one-qubit gate methods: each Python name has three overloads, on one
// qubit, on a list of qubits and on a QuantumRegister (method_table.h), one
// row of TAVIRON_CONSTANT_ONE_QUBIT_GATES or TAVIRON_COMPUTED_ONE_QUBIT_GATES
// (circuit/gate_methods.h) each, in the tables' order.

#include "bindings/circuit/circuit_method_tables.h"
#include "circuit/gate_methods.h"
#include "circuit/gate_table_macros.h"

namespace taviron::python {

using QC = QuantumCircuit;

MethodTable FixedOneQubitGateMethods() {
  MethodTable rows;
#define TAVIRON_BIND_CONSTANT_ONE_QUBIT_GATE(method, appender, id, matrix, Handle, names, doc) \
  for (const char* name : {TAVIRON_UNPARENTHESIZE names}) {                                    \
    rows.push_back(OneQubitGate(name, doc, {}, &QC::method, &QC::method##_list,                \
                                &QC::method##_register));                                      \
  }
  TAVIRON_CONSTANT_ONE_QUBIT_GATES(TAVIRON_BIND_CONSTANT_ONE_QUBIT_GATE)
#undef TAVIRON_BIND_CONSTANT_ONE_QUBIT_GATE
  return rows;
}

MethodTable AngleOneQubitGateMethods() {
  return {
#define TAVIRON_BIND_COMPUTED_ONE_QUBIT_GATE(method, appender, Handle, parameters, arguments, \
                                             names, doc)                                      \
  OneQubitGate(#method, doc, {TAVIRON_UNPARENTHESIZE names}, &QC::method, &QC::method##_list, \
               &QC::method##_register),
      TAVIRON_COMPUTED_ONE_QUBIT_GATES(TAVIRON_BIND_COMPUTED_ONE_QUBIT_GATE)
#undef TAVIRON_BIND_COMPUTED_ONE_QUBIT_GATE
  };
}

}  // namespace taviron::python
