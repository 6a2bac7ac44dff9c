// The one-qubit gates whose 2x2 matrix is computed from their arguments:
// the per-gate appenders and the int, list and register forms of each gate
// method. The matrices come from gate_matrices.h.

#include "circuit/quantum_circuit_computed_one_qubit_gates.h"

#include <memory>
#include <utility>
#include <vector>

#include "circuit/append_core.h"
#include "circuit/gate_methods.h"
#include "circuit/gate_matrices.h"
#include "circuit/gate_table_macros.h"
#include "circuit/quantum_circuit.h"
#include "circuit/qubit_operand_forms.h"
#include "foundation/gate_matrix_constants.h"

namespace taviron {

namespace {

// An appender with the circuit and the gate's arguments bound, in the shape
// that the operand forms call: append(qubit, destination, label).
template <class Appender, class... Arguments>
auto BindArguments(QuantumCircuit& circuit, Appender appender,
                   Arguments... arguments) {
  // The circuit is captured by reference and the gate arguments by copy, so the lambda must not
  // outlive the circuit. Each gate method hands it straight to an operand form, which calls it
  // once per qubit.
  return [&circuit, appender, arguments...](uint64_t qubit,
                                            GateRecordList& destination,
                                            const std::string& label) {
    // Gate arguments sit between the circuit and the qubit, matching the appenders' order, e.g.
    // AppendRX(circuit, theta, qubit, destination, label).
    return appender(circuit, arguments..., qubit, destination, label);
  };
}

}  // namespace

// The record stores theta both through PhaseMatrix(theta) and as its single parameter.
int32_t AppendP(QuantumCircuit& circuit, double theta, uint64_t qubit,
                GateRecordList& destination, std::string label) {
  return AppendOneQubitRecord(circuit, GateId::kP, PhaseMatrix(theta), qubit, {theta},
                              destination, std::move(label));
}

// Both angles are kept as parameters in the order theta, phi, the same order RMatrix takes them.
int32_t AppendR(QuantumCircuit& circuit, double theta, double phi, uint64_t qubit,
                GateRecordList& destination, std::string label) {
  return AppendOneQubitRecord(circuit, GateId::kR, RMatrix(theta, phi), qubit,
                              {theta, phi}, destination, std::move(label));
}

// The three components are kept as parameters in the order vx, vy, vz, the same order RVMatrix
// takes them.
int32_t AppendRV(QuantumCircuit& circuit, double vx, double vy, double vz,
                 uint64_t qubit, GateRecordList& destination,
                 std::string label) {
  return AppendOneQubitRecord(circuit, GateId::kRV, RVMatrix(vx, vy, vz), qubit,
                              {vx, vy, vz}, destination, std::move(label));
}

int32_t AppendRX(QuantumCircuit& circuit, double theta, uint64_t qubit,
                 GateRecordList& destination, std::string label) {
  return AppendOneQubitRecord(circuit, GateId::kRX, RXMatrix(theta), qubit, {theta},
                              destination, std::move(label));
}

int32_t AppendRY(QuantumCircuit& circuit, double theta, uint64_t qubit,
                 GateRecordList& destination, std::string label) {
  return AppendOneQubitRecord(circuit, GateId::kRY, RYMatrix(theta), qubit, {theta},
                              destination, std::move(label));
}

// Unlike the other rotations, the angle is named phi, and it is the only parameter stored.
int32_t AppendRZ(QuantumCircuit& circuit, double phi, uint64_t qubit,
                 GateRecordList& destination, std::string label) {
  return AppendOneQubitRecord(circuit, GateId::kRZ, RZMatrix(phi), qubit, {phi},
                              destination, std::move(label));
}

int32_t AppendU(QuantumCircuit& circuit, double theta, double phi,
                double lambda, uint64_t qubit, GateRecordList& destination,
                std::string label) {
  return AppendOneQubitRecord(circuit, GateId::kU, UMatrix(theta, phi, lambda), qubit,
                              {theta, phi, lambda}, destination,
                              std::move(label));
}

// The matrix is the identity whatever gamma is; gamma appears only in the stored parameters.
int32_t AppendU0(QuantumCircuit& circuit, double gamma, uint64_t qubit,
                 GateRecordList& destination, std::string label) {
  return AppendOneQubitRecord(circuit, GateId::kU0, GateMatrixConstants::Get().MatrixI,
                              qubit, {gamma}, destination, std::move(label));
}

// Builds the same matrix as AppendP, but the record is tagged kU1, so the two stay apart by gate
// type.
int32_t AppendU1(QuantumCircuit& circuit, double lambda, uint64_t qubit,
                 GateRecordList& destination, std::string label) {
  return AppendOneQubitRecord(circuit, GateId::kU1, PhaseMatrix(lambda), qubit, {lambda},
                              destination, std::move(label));
}

int32_t AppendU2(QuantumCircuit& circuit, double phi, double lambda,
                 uint64_t qubit, GateRecordList& destination,
                 std::string label) {
  return AppendOneQubitRecord(circuit, GateId::kU2, U2Matrix(phi, lambda), qubit,
                              {phi, lambda}, destination, std::move(label));
}

// Delegates to AppendU, so the record carries kU and U's matrix; no record is ever tagged as a
// separate U3.
int32_t AppendU3(QuantumCircuit& circuit, double theta, double phi,
                 double lambda, uint64_t qubit, GateRecordList& destination,
                 std::string label) {
  return AppendU(circuit, theta, phi, lambda, qubit, destination,
                 std::move(label));
}

// Defines three methods per gate: method for one qubit, method_list for a vector of indices and
// method_register for a whole quantum register. All three bind the same appender and arguments.
// parameters and arguments arrive parenthesized and are unwrapped with TAVIRON_UNPARENTHESIZE;
// names and doc go unused here.
#define TAVIRON_DEFINE_COMPUTED_ONE_QUBIT_GATE(method, appender, Handle,       \
                                               parameters, arguments, names,   \
                                               doc)                            \
  std::unique_ptr<Handle> QuantumCircuit::method(                              \
      TAVIRON_UNPARENTHESIZE parameters, uint64_t qubit, std::string label) {  \
    return ApplyToQubit<Handle>(                                               \
        *this, qubit, std::move(label),                                        \
        BindArguments(*this, appender, TAVIRON_UNPARENTHESIZE arguments));     \
  }                                                                            \
  std::unique_ptr<Handle> QuantumCircuit::method##_list(                       \
      TAVIRON_UNPARENTHESIZE parameters, std::vector<int64_t> qubits,          \
      std::string label) {                                                     \
    return ApplyToQubitList<Handle>(                                           \
        *this, qubits, std::move(label),                                       \
        BindArguments(*this, appender, TAVIRON_UNPARENTHESIZE arguments));     \
  }                                                                            \
  std::unique_ptr<Handle> QuantumCircuit::method##_register(                   \
      TAVIRON_UNPARENTHESIZE parameters, const QuantumRegister& qr,            \
      std::string label) {                                                     \
    return ApplyToRegister<Handle>(                                            \
        *this, qr, std::move(label),                                           \
        BindArguments(*this, appender, TAVIRON_UNPARENTHESIZE arguments));     \
  }

// Expands the definition macro once for each entry that TAVIRON_COMPUTED_ONE_QUBIT_GATES supplies,
// producing every gate method of this group.
TAVIRON_COMPUTED_ONE_QUBIT_GATES(TAVIRON_DEFINE_COMPUTED_ONE_QUBIT_GATE)

}  // namespace taviron
