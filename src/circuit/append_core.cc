// The append core: every one- and two-qubit gate record enters a circuit
// here.

#include "circuit/append_core.h"

#include <memory>
#include <utility>

#include "circuit/quantum_circuit.h"
#include "foundation/exceptions.h"

namespace taviron {

namespace {

// Builds a new shared record holding copies of the matrix and the parameters and the moved-in
// label; the caller fills in the qubits, and every other field keeps its default.
GateRecordPtr NewRecord(GateId gate_type, const MatrixXcd& matrix,
                        const std::vector<double>& params, std::string label) {
  auto record = std::make_shared<GateRecord>();
  record->matrix = matrix;
  record->gate_type = gate_type;
  record->label = std::move(label);
  record->params = params;
  return record;
}

}  // namespace

void CheckQubitIndex(const QuantumCircuit& circuit, uint64_t qubit) {
  // `qubit > total - 1` means qubit >= total: on three qubits, 2 passes while 3 and UINT64_MAX
  // throw.
  if (qubit > circuit.total_qubits() - 1) {
    throw RunTimeError("Invalid Parameter passed to the gate instruction.");
  }
}

int32_t AppendOneQubitRecord(QuantumCircuit& circuit, GateId gate_type,
                             const MatrixXcd& matrix, uint64_t qubit,
                             const std::vector<double>& params,
                             GateRecordList& destination, std::string label) {
  CheckQubitIndex(circuit, qubit);
  GateRecordPtr record = NewRecord(gate_type, matrix, params, std::move(label));
  record->qubits.push_back(qubit);
  // Everything that can fail is done before the circuit changes.
  destination.push_back(std::move(record));
  // Marking comes after the record is in place, so a throw earlier leaves the active marks
  // unchanged.
  circuit.MarkQubitActive(qubit);
  return 0;
}

int32_t AppendTwoQubitRecord(QuantumCircuit& circuit, GateId gate_type,
                             const MatrixXcd& matrix, uint64_t first_qubit,
                             uint64_t second_qubit,
                             const std::vector<double>& params,
                             GateRecordList& destination, std::string label) {
  // Equal qubits are refused before the range checks, so {1, 1} fails even where 1 is a valid
  // index.
  if (first_qubit == second_qubit) {
    throw RunTimeError("Invalid Parameter passed to the gate instruction.");
  }
  CheckQubitIndex(circuit, first_qubit);
  CheckQubitIndex(circuit, second_qubit);
  GateRecordPtr record = NewRecord(gate_type, matrix, params, std::move(label));
  // Argument order is kept, never sorted: (1, 0) is stored as {1, 0}.
  record->qubits = {first_qubit, second_qubit};
  destination.push_back(std::move(record));
  circuit.MarkQubitActive(first_qubit);
  circuit.MarkQubitActive(second_qubit);
  return 0;
}

}  // namespace taviron
