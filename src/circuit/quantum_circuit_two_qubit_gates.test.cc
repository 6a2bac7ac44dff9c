/*
 * Tests every two-qubit gate method generated from TAVIRON_TWO_QUBIT_GATE_METHODS. A case table
 * built from the same X-macro gives each method's name, gate id and stored angles, plus a lambda
 * that calls it at fixed reference angles with label "lbl". One test compares each record's action
 * with a Kronecker-product reference looked up by the gate's table name. Another feeds every
 * method refused qubit pairs. The rest pin exact matrix entries for chosen gates and show that
 * non-finite angles are stored without a check.
 */
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "circuit/gate_methods.h"
#include "circuit/quantum_circuit.h"
#include "circuit/testing/dense_unitary.h"
#include "circuit/testing/gate_references.h"
#include "circuit/testing/reference_matrices.h"
#include "foundation/exceptions.h"
#include "foundation/gate_matrix_constants.h"
#include "foundation/gate_name_table.h"
#include "foundation/testing/gate_id_printer.h"

namespace taviron {

namespace {

using Complex = std::complex<double>;
using reference_matrices::E;

// Distinct reference angles; each row's shape macro picks the ones its method takes, in argument
// order.
constexpr double kTheta = 0.7, kPhi = -1.1, kLambda = 2.3, kGamma = 0.4;

using Apply = std::function<std::unique_ptr<Gate>(QuantumCircuit&, uint64_t, uint64_t)>;

struct TwoQubitCase {
  std::string name;
  GateId gate_type;
  std::vector<double> params;  // the angles it passes, in argument order
  Apply apply;                 // the method at the reference angles, labelled "lbl"
};

// Every row of the method table.
const std::vector<TwoQubitCase>& Cases() {
// Each row expands to one TwoQubitCase initializer. theta, phi, lambda and gamma are declared
// locally, so that TAVIRON_SHAPE_ANGLE_ARGUMENTS_##shape, which names them, expands to the same
// angles in params and in the call. [[maybe_unused]] covers rows whose shape uses fewer of them or
// none.
#define TAVIRON_TWO_QUBIT_CASE(method, id, Handle, shape, doc, matrix)                     \
  {#method, GateId::id,                                                                    \
   [] {                                                                                    \
     [[maybe_unused]] const double theta = kTheta, phi = kPhi, lambda = kLambda,           \
                                   gamma = kGamma;                                         \
     return std::vector<double>{TAVIRON_SHAPE_ANGLE_ARGUMENTS_##shape};                    \
   }(),                                                                                    \
   [](QuantumCircuit& c, uint64_t a, uint64_t b) -> std::unique_ptr<Gate> {                \
     [[maybe_unused]] const double theta = kTheta, phi = kPhi, lambda = kLambda,           \
                                   gamma = kGamma;                                         \
     return c.method(TAVIRON_SHAPE_ANGLE_ARGUMENTS_##shape a, b, "lbl");                   \
   }},
  // Static, so the table is built once; a row added to the method table becomes a case here with
  // no further edit.
  static const std::vector<TwoQubitCase> cases = {
      TAVIRON_TWO_QUBIT_GATE_METHODS(TAVIRON_TWO_QUBIT_CASE)};
#undef TAVIRON_TWO_QUBIT_CASE
  return cases;
}

// Each method, cnot among them, appends one record of its row's gate holding
// the angles it was given, whose action on its two qubits is the gate's
// textbook matrix (testing/gate_references.h, built from Kronecker products).
TEST(TwoQubitGatesTest, EveryGateAgainstItsKroneckerReference) {
  for (const TwoQubitCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::string gate_name(GateDescriptorOf(c.gate_type).name);
    // A gate whose name has no reference fails here rather than being skipped.
    const auto found = circuit_testing::GateReferences().find(gate_name);
    ASSERT_NE(found, circuit_testing::GateReferences().end())
        << "no reference matrix for " << gate_name;
    QuantumCircuit circuit(3);
    // Operands 2, 0 are reversed and skip qubit 1, so a matrix laid out by absolute qubit index
    // instead of operand order would show up.
    std::unique_ptr<Gate> handle = c.apply(circuit, 2, 0);
    ASSERT_EQ(circuit.gates().size(), 1u);
    const GateRecord& record = *circuit.gates()[0];
    EXPECT_EQ(record.gate_type, c.gate_type);
    EXPECT_EQ(record.qubits, (std::vector<uint64_t>{2, 0}));
    EXPECT_EQ(record.params, c.params);
    EXPECT_EQ(record.label, "lbl");
    EXPECT_TRUE(record.clbits.empty());
    ASSERT_EQ(record.matrix.rows(), 4);
    ASSERT_EQ(record.matrix.cols(), 4);
    // Over the operands 2, 0 and the idle qubit 1 above them; shown where
    // qubit 1 is 0.
    const MatrixXcd unitary = dense_unitary::OperandsUnitary(circuit.gates(), {2, 0, 1});
    const MatrixXcd reference = reference_matrices::Kron(reference_matrices::PauliI(),
                                                         found->second.matrix(c.params, 2));
    EXPECT_LT(dense_unitary::MaxDistance(unitary, reference), 1e-15)
        << unitary.topLeftCorner(4, 4) << "\nexpected\n" << reference.topLeftCorner(4, 4);
    EXPECT_EQ(handle->label, "lbl");
    EXPECT_EQ(handle->records, circuit.gates());
    // Only the two operand qubits are marked; idle qubit 1 stays 0.
    EXPECT_EQ(circuit.active_qubits(), (std::vector<int64_t>{1, 0, 1}));
  }
}

TEST(TwoQubitGatesTest, RefusedQubitsLeaveTheCircuitUnchanged) {
  for (const TwoQubitCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    QuantumCircuit circuit(2);
    // A repeated qubit, an operand equal to the qubit count in either position, and UINT64_MAX,
    // all tried on one circuit. The final checks therefore cover all four refusals together.
    for (const auto& [a, b] : std::vector<std::pair<uint64_t, uint64_t>>{
             {1, 1}, {0, 2}, {2, 0}, {UINT64_MAX, 0}}) {
      try {
        c.apply(circuit, a, b);
        ADD_FAILURE() << "accepted " << a << ", " << b;
      } catch (const RunTimeError& e) {
        EXPECT_STREQ(e.what(), "Invalid Parameter passed to the gate instruction.");
      }
    }
    EXPECT_TRUE(circuit.gates().empty());
    EXPECT_EQ(circuit.active_qubits(), (std::vector<int64_t>{0, 0}));
  }
}

TEST(TwoQubitGatesTest, ExactValues) {
  const GateMatrixConstants& constants = GateMatrixConstants::Get();
  QuantumCircuit circuit(2);
  auto matrix_of = [&circuit]() -> const MatrixXcd& { return circuit.gates().back()->matrix; };

  circuit.cx(0, 1);
  EXPECT_EQ(matrix_of(), constants.MatrixCX);
  circuit.cnot(0, 1);
  EXPECT_EQ(matrix_of(), constants.MatrixCX);

  circuit.cu1(0.5, 0, 1);
  // The record keeps the raw angle at (3,3): 0.5 gives 0.5 and pi gives pi.
  EXPECT_EQ(matrix_of()(3, 3), Complex(0.5, 0));
  circuit.cu1(M_PI, 0, 1);
  EXPECT_EQ(matrix_of()(3, 3), Complex(M_PI, 0));

  const MatrixXcd identity = MatrixXcd::Identity(4, 4);
  // At angle 0 these three must build exact identity matrices, with no rounding residue.
  circuit.cp(0, 0, 1);
  EXPECT_EQ(matrix_of(), identity);
  circuit.crz(0, 0, 1);
  EXPECT_EQ(matrix_of(), identity);
  circuit.rzz(0, 0, 1);
  EXPECT_EQ(matrix_of(), identity);
  // The shared MatrixCPBase constant still holds 0 at (3,3) after cp, so building the record did
  // not write into it.
  EXPECT_EQ(constants.MatrixCPBase(3, 3), Complex(0, 0));  // templates untouched

  circuit.crx(M_PI, 0, 1);
  // 6.123233995736766e-17 is cos(pi/2) as a double, the rotation's diagonal at pi. The block sits
  // on indices 1 and 3, where the bit of the first operand is set, with -i off the diagonal.
  EXPECT_EQ(matrix_of()(1, 1), Complex(6.123233995736766e-17, 0));
  EXPECT_EQ(matrix_of()(3, 3), Complex(6.123233995736766e-17, 0));
  EXPECT_EQ(matrix_of()(1, 3), Complex(0, -1));
  EXPECT_EQ(matrix_of()(3, 1), Complex(0, -1));

  circuit.cu(kTheta, kPhi, kLambda, 0, 0, 1);
  const MatrixXcd cu = matrix_of();
  // cu with its fourth angle 0 and cu3 with the same three angles must build bit-identical
  // matrices.
  circuit.cu3(kTheta, kPhi, kLambda, 0, 1);
  EXPECT_EQ(matrix_of(), cu);

  circuit.cu(0, 0, 0, kGamma, 0, 1);
  // With the first three angles 0, only the fourth remains, on entries 1 and 3. The tolerance
  // allows last-bit rounding there, while entries 0 and 2 must be exactly 1.
  const MatrixXcd phase = Eigen::Vector4cd(1, E(kGamma), 1, E(kGamma)).asDiagonal();
  EXPECT_LT((matrix_of() - phase).cwiseAbs().maxCoeff(), 1e-16);
  EXPECT_EQ(matrix_of()(0, 0), Complex(1, 0));
  EXPECT_EQ(matrix_of()(2, 2), Complex(1, 0));

  circuit.ecr(0, 1);
  // The same double written as kRoot in quantum_circuit_two_qubit_gates.cc; each checked entry
  // must equal it exactly.
  const double r = 0.7071067811865476;
  EXPECT_EQ(matrix_of()(0, 1), Complex(r, 0));
  EXPECT_EQ(matrix_of()(1, 0), Complex(r, 0));
  EXPECT_EQ(matrix_of()(0, 3), Complex(0, r));
  EXPECT_EQ(matrix_of()(1, 2), Complex(0, -r));
  EXPECT_EQ(matrix_of()(3, 0), Complex(0, -r));

  circuit.rzx(kTheta, 0, 1);
  const MatrixXcd forward = matrix_of();
  // rzx's matrix is the same whichever operand order is used; only the record's qubits change.
  circuit.rzx(kTheta, 1, 0);
  EXPECT_EQ(matrix_of(), forward);
  EXPECT_EQ(circuit.gates().back()->qubits, (std::vector<uint64_t>{1, 0}));
}

TEST(TwoQubitGatesTest, NonFiniteAnglesAreStoredUnchecked) {
  QuantumCircuit circuit(2);
  // Neither NaN nor infinity is refused: NaN reaches matrix entry (3,3), and infinity stays in
  // params.
  circuit.cu1(NAN, 0, 1);
  EXPECT_TRUE(std::isnan(circuit.gates().back()->matrix(3, 3).real()));
  circuit.rxx(INFINITY, 0, 1);
  EXPECT_TRUE(std::isinf(circuit.gates().back()->params[0]));
}

}  // namespace

}  // namespace taviron
