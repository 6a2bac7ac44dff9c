// The two-qubit gate methods, one a row of TAVIRON_TWO_QUBIT_GATE_METHODS
// (gate_methods.h), and the cx and cu1 appenders of the decompositions.

#include <complex>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "circuit/append_core.h"
#include "circuit/gate_matrices.h"
#include "circuit/gate_methods.h"
#include "circuit/quantum_circuit.h"
#include "foundation/gate_matrix_constants.h"

namespace taviron {

namespace {

const GateMatrixConstants& Constants() { return GateMatrixConstants::Get(); }

// Entries that a row's matrix may be written with (gate_methods.h).
constexpr double kRoot = 0.7071067811865476;  // the double nearest 1/sqrt(2)
constexpr double kHalf = 0.5;
constexpr std::complex<double> kI{0.0, 1.0};

// A 4x4 matrix written row by row.
[[maybe_unused]] MatrixXcd RowMajor4x4(std::initializer_list<std::complex<double>> entries) {
  MatrixXcd matrix(4, 4);
  auto entry = entries.begin();
  for (Eigen::Index row = 0; row < 4; ++row) {
    for (Eigen::Index col = 0; col < 4; ++col) matrix(row, col) = *entry++;
  }
  return matrix;
}

// A new handle of class Handle with `label`, holding the record just
// appended to the circuit's gates.
template <class Handle>
std::unique_ptr<Handle> HandleOfLastGate(const QuantumCircuit& circuit,
                                         std::string label) {
  auto handle = circuit.NewHandle<Handle>(std::move(label));
  handle->records.push_back(circuit.gates().back());
  return handle;
}

}  // namespace

int32_t AppendCX(QuantumCircuit& circuit, uint64_t control_qubit,
                 uint64_t target_qubit, GateRecordList& destination,
                 std::string label) {
  return AppendTwoQubitRecord(circuit, GateId::kCX, Constants().MatrixCX, control_qubit,
                              target_qubit, {}, destination, std::move(label));
}

int32_t AppendCU1(QuantumCircuit& circuit, double angle,
                  uint64_t control_qubit, uint64_t target_qubit,
                  GateRecordList& destination, std::string label) {
  // The angle itself, not its phase, sits in (3,3); the simulator applies
  // e^(i angle) to the both-ones component.
  return AppendTwoQubitRecord(circuit, GateId::kCU1, CU1Matrix(angle), control_qubit,
                              target_qubit, {angle}, destination,
                              std::move(label));
}

#define TAVIRON_DEFINE_TWO_QUBIT_GATE_METHOD(method, type_id, Handle, shape, doc, matrix)    \
  std::unique_ptr<Handle> QuantumCircuit::method(TAVIRON_SHAPE_ANGLES_##shape uint64_t first, \
                                                 uint64_t second, std::string label) {        \
    AppendTwoQubitRecord(*this, GateId::type_id, matrix, first, second,                       \
                         {TAVIRON_SHAPE_ANGLE_ARGUMENTS_##shape}, *gates_, label);               \
    return HandleOfLastGate<Handle>(*this, std::move(label));                                 \
  }
TAVIRON_TWO_QUBIT_GATE_METHODS(TAVIRON_DEFINE_TWO_QUBIT_GATE_METHOD)
#undef TAVIRON_DEFINE_TWO_QUBIT_GATE_METHOD

}  // namespace taviron
