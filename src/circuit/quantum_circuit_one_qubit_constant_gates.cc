// The one-qubit gates whose matrix is a constant: their per-gate appenders
// and their int, list and register forms, all generated from one table.

#include <utility>

#include "circuit/append_core.h"
#include "circuit/gate_methods.h"
#include "circuit/quantum_circuit.h"
#include "circuit/qubit_operand_forms.h"
#include "foundation/gate_matrix_constants.h"

namespace taviron {

// For each table row, defines an appender that writes one record of the row's constant matrix,
// with no parameters, into destination, plus the int, _list and _register methods that route that
// appender through the operand forms; names and doc are not used by this expansion.
#define TAVIRON_DEFINE_CONSTANT_ONE_QUBIT_GATE(method, appender, type_id,      \
                                               matrix, Handle, names, doc)     \
  int32_t appender(QuantumCircuit& circuit, uint64_t qubit,                    \
                   GateRecordList& destination, std::string label) {           \
    return AppendOneQubitRecord(circuit, GateId::type_id,                              \
                                GateMatrixConstants::Get().matrix, qubit, {},  \
                                destination, std::move(label));                \
  }                                                                            \
  std::unique_ptr<Handle> QuantumCircuit::method(uint64_t qubit,               \
                                                 std::string label) {          \
    return ApplyToQubit<Handle>(*this, qubit, std::move(label),                \
                                BindCircuit(*this, appender));                 \
  }                                                                            \
  std::unique_ptr<Handle> QuantumCircuit::method##_list(                       \
      std::vector<int64_t> qubits, std::string label) {                        \
    return ApplyToQubitList<Handle>(*this, qubits, std::move(label),           \
                                    BindCircuit(*this, appender));             \
  }                                                                            \
  std::unique_ptr<Handle> QuantumCircuit::method##_register(                   \
      const QuantumRegister& qr, std::string label) {                          \
    return ApplyToRegister<Handle>(*this, qr, std::move(label),                \
                                   BindCircuit(*this, appender));              \
  }

namespace {

// An appender with its circuit bound, in the shape the operand forms call.
auto BindCircuit(QuantumCircuit& circuit, OneQubitAppender appender) {
  // Captures the circuit by reference, so the callable must not outlive it; the appender is held
  // by value.
  return [&circuit, appender](uint64_t qubit, GateRecordList& destination,
                              const std::string& label) {
    // The label is copied here, since the appender takes it by value.
    return appender(circuit, qubit, destination, label);
  };
}

}  // namespace

// Expanded after BindCircuit, so that name is already declared where each generated method uses
// it.
TAVIRON_CONSTANT_ONE_QUBIT_GATES(TAVIRON_DEFINE_CONSTANT_ONE_QUBIT_GATE)

}  // namespace taviron
