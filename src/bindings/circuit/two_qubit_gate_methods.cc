// The two-qubit gate methods: one overload each, a row of
// TAVIRON_TWO_QUBIT_GATE_METHODS (circuit/gate_methods.h) in its order; the
// gate's angles, then its two qubits (the first is the control where there
// is one), then label.

#include "bindings/circuit/circuit_method_tables.h"
#include "circuit/gate_methods.h"

namespace taviron::python {

MethodTable TwoQubitGateMethods() {
#define TAVIRON_BIND_TWO_QUBIT_GATE_METHOD(method, id, Handle, shape, doc, matrix) \
  Method(#method, doc, &QuantumCircuit::method, {TAVIRON_SHAPE_PYTHON_NAMES_##shape}),
  return {TAVIRON_TWO_QUBIT_GATE_METHODS(TAVIRON_BIND_TWO_QUBIT_GATE_METHOD)};
#undef TAVIRON_BIND_TWO_QUBIT_GATE_METHOD
}

}  // namespace taviron::python
