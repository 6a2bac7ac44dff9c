/*
 * Checks the angle-driven one-qubit gate methods of QuantumCircuit. Each call must append one
 * GateRecord per target qubit carrying the gate type, the raw arguments as params, no classical
 * bits, an empty label and a 2x2 matrix. It must also return a Gate handle of the expected derived
 * class that holds those same record pointers. Matrices are compared three ways: against
 * references that Rotation builds by eigen-decomposition, to within 1e-14; bit for bit against
 * literal values; and bit for bit against the cos/sin expressions the gates are expected to
 * evaluate. Further tests cover unvalidated NaN and infinite angles, twin gates, list and register
 * forms, a refused qubit index and the Append* helpers.
 */
#include "circuit/quantum_circuit_computed_one_qubit_gates.h"

#include <array>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "circuit/quantum_circuit.h"
#include "foundation/exceptions.h"
#include "foundation/testing/gate_id_printer.h"

namespace taviron {

namespace {

using Complex = std::complex<double>;

// The double nearest pi; the exact-value cases depend on the gates receiving this very value,
// which is why cos(kPi / 2) is not zero below.
constexpr double kPi = 3.141592653589793;

// Appends one gate on `qubit` through a gate method's int form.
using Apply = std::function<std::unique_ptr<Gate>(QuantumCircuit&, uint64_t)>;

// exp(-i/2 (vx X + vy Y + vz Z)), computed from the eigen-decomposition of
// the Hermitian generator rather than from the half-angle formulas.
MatrixXcd Rotation(double vx, double vy, double vz) {
  MatrixXcd generator(2, 2);
  // Row by row this is vx X + vy Y + vz Z: Z puts vz and -vz on the diagonal, X puts vx off it,
  // and Y adds -i vy above and +i vy below.
  generator << vz, Complex(vx, -vy), Complex(vx, vy), -vz;
  // The generator is Hermitian, so the solver returns real eigenvalues and an orthonormal
  // (unitary) eigenvector matrix, which lets the exponential be taken eigenvalue by eigenvalue.
  Eigen::SelfAdjointEigenSolver<MatrixXcd> solver(generator);
  MatrixXcd phases = MatrixXcd::Zero(2, 2);
  for (int k = 0; k < 2; ++k) {
    // The eigenvalues are -|v| and +|v|; for v = (0, 0, a) the phases are e^(ia/2) and e^(-ia/2),
    // paired back with their eigenvectors so the result is diag(e^(-ia/2), e^(ia/2)), i.e. Rz(a).
    phases(k, k) = std::exp(Complex(0, -0.5 * solver.eigenvalues()(k)));
  }
  // V D V^adjoint does not depend on the phase the solver picks for each eigenvector, so the
  // reference is well defined.
  return solver.eigenvectors() * phases * solver.eigenvectors().adjoint();
}

// u(theta, phi, lambda) = e^(i (phi + lambda) / 2) Rz(phi) Ry(theta) Rz(lambda).
MatrixXcd UReference(double theta, double phi, double lambda) {
  // With theta = pi / 2 this also serves as the u2 reference, and u3 shares it with u.
  return std::exp(Complex(0, (phi + lambda) / 2)) * Rotation(0, 0, phi) *
         Rotation(0, theta, 0) * Rotation(0, 0, lambda);
}

// diag(1, e^(i angle)) = e^(i angle / 2) Rz(angle).
MatrixXcd PhaseReference(double angle) {
  // Rz(angle) is diag(e^(-i angle/2), e^(i angle/2)); multiplying by e^(i angle/2) gives diag(1,
  // e^(i angle)).
  return std::exp(Complex(0, angle / 2)) * Rotation(0, 0, angle);
}

// One expected outcome per gate method: how to call it, what its record must hold and which
// derived class the returned handle must be.
struct ComputedGateCase {
  std::string name;
  Apply apply;
  // The record's type, which can differ from the handle's class: u3 records GateId::kU while its
  // handle is a U3Gate.
  GateId gate_type;
  std::vector<double> params;
  MatrixXcd expected;
  std::type_index handle_type;
};

// Every computed gate for one choice of angles a, b, c.
std::vector<ComputedGateCase> CasesFor(double a, double b, double c) {
  // The lambdas capture the angles by value, so each case stays usable after CasesFor returns.
  // Each case's params list the call's arguments in call order.
  return {
      {"p", [=](QuantumCircuit& qc, uint64_t q) { return std::unique_ptr<Gate>(qc.p(a, q)); },
       GateId::kP, {a}, PhaseReference(a), typeid(PhaseGate)},
      {"r", [=](QuantumCircuit& qc, uint64_t q) { return std::unique_ptr<Gate>(qc.r(a, b, q)); },
       GateId::kR, {a, b}, Rotation(a * std::cos(b), a * std::sin(b), 0), typeid(RGate)},
      {"rv", [=](QuantumCircuit& qc, uint64_t q) { return std::unique_ptr<Gate>(qc.rv(a, b, c, q)); },
       GateId::kRV, {a, b, c}, Rotation(a, b, c), typeid(RVGate)},
      {"rx", [=](QuantumCircuit& qc, uint64_t q) { return std::unique_ptr<Gate>(qc.rx(a, q)); },
       GateId::kRX, {a}, Rotation(a, 0, 0), typeid(RXGate)},
      {"ry", [=](QuantumCircuit& qc, uint64_t q) { return std::unique_ptr<Gate>(qc.ry(a, q)); },
       GateId::kRY, {a}, Rotation(0, a, 0), typeid(RYGate)},
      {"rz", [=](QuantumCircuit& qc, uint64_t q) { return std::unique_ptr<Gate>(qc.rz(a, q)); },
       GateId::kRZ, {a}, Rotation(0, 0, a), typeid(RZGate)},
      {"u", [=](QuantumCircuit& qc, uint64_t q) { return std::unique_ptr<Gate>(qc.u(a, b, c, q)); },
       GateId::kU, {a, b, c}, UReference(a, b, c), typeid(UGate)},
      {"u0", [=](QuantumCircuit& qc, uint64_t q) { return std::unique_ptr<Gate>(qc.u0(a, q)); },
       GateId::kU0, {a}, MatrixXcd::Identity(2, 2), typeid(U0Gate)},
      {"u1", [=](QuantumCircuit& qc, uint64_t q) { return std::unique_ptr<Gate>(qc.u1(a, q)); },
       GateId::kU1, {a}, PhaseReference(a), typeid(U1Gate)},
      {"u2", [=](QuantumCircuit& qc, uint64_t q) { return std::unique_ptr<Gate>(qc.u2(a, b, q)); },
       GateId::kU2, {a, b}, UReference(kPi / 2, a, b), typeid(U2Gate)},
      {"u3", [=](QuantumCircuit& qc, uint64_t q) { return std::unique_ptr<Gate>(qc.u3(a, b, c, q)); },
       GateId::kU, {a, b, c}, UReference(a, b, c), typeid(U3Gate)},
  };
}

// The angle sets include zero, angles beyond 2 pi in both signs (7.5, -13.25) and multiples of pi,
// so no reduction of the angle can hide.
TEST(ComputedOneQubitGatesTest, MatricesMatchIndependentClosedForms) {
  const std::vector<std::array<double, 3>> angle_sets = {
      {0.3, -1.1, 2.2}, {-2.7, 0.0, 0.9}, {7.5, 4.0, -13.25}, {kPi, kPi / 2, -kPi}};
  for (const auto& [a, b, c] : angle_sets) {
    for (const ComputedGateCase& gate : CasesFor(a, b, c)) {
      SCOPED_TRACE(gate.name + " with " + std::to_string(a) + ", " +
                   std::to_string(b) + ", " + std::to_string(c));
      // Three qubits with target 2, so the active_qubits check can tell the target apart from the
      // untouched qubits 0 and 1.
      QuantumCircuit circuit(3);
      std::unique_ptr<Gate> handle = gate.apply(circuit, 2);
      ASSERT_EQ(circuit.gates().size(), 1u);
      const GateRecord& record = *circuit.gates().back();
      EXPECT_EQ(record.gate_type, gate.gate_type);
      EXPECT_EQ(record.params, gate.params);
      EXPECT_EQ(record.qubits, std::vector<uint64_t>{2});
      EXPECT_TRUE(record.clbits.empty());
      EXPECT_EQ(record.label, "");
      ASSERT_EQ(record.matrix.rows(), 2);
      ASSERT_EQ(record.matrix.cols(), 2);
      // Largest absolute element difference; 1e-14 leaves room only for rounding, given the two
      // different ways the matrices are computed.
      EXPECT_LT((record.matrix - gate.expected).cwiseAbs().maxCoeff(), 1e-14);
      // typeid of the dereferenced handle, so the derived class is compared rather than Gate.
      EXPECT_EQ(std::type_index(typeid(*handle)), gate.handle_type);
      ASSERT_EQ(handle->records.size(), 1u);
      // The handle holds the very pointer in the circuit's list, not a separate record.
      EXPECT_EQ(handle->records[0], circuit.gates().back());
      // Only the target qubit changes from 0 to 1.
      EXPECT_EQ(circuit.active_qubits(), (std::vector<int64_t>{0, 0, 1}));
    }
  }
}

// Values that the gates must produce bit for bit.
TEST(ComputedOneQubitGatesTest, ExactValues) {
  const double r = 0.7071067811865476;
  const double c_pi = 6.123233995736766e-17;  // cos(pi / 2) in doubles
  struct ExactCase {
    std::string name;
    Apply apply;
    std::vector<double> params;
    std::array<Complex, 4> expected;  // row by row
  };
  // The tiny residues (c_pi on the rx and rz diagonals, the imaginary part of p(pi)) are what the
  // gates produce from kPi; zeros there would mean a different computation.
  const std::vector<ExactCase> cases = {
      {"p(pi)", [](QuantumCircuit& qc, uint64_t q) { return std::unique_ptr<Gate>(qc.p(kPi, q)); },
       {kPi}, {1.0, 0.0, 0.0, Complex(-1.0, 1.2246467991473532e-16)}},
      {"rx(pi)", [](QuantumCircuit& qc, uint64_t q) { return std::unique_ptr<Gate>(qc.rx(kPi, q)); },
       {kPi}, {c_pi, Complex(0.0, -1.0), Complex(0.0, -1.0), c_pi}},
      {"rz(pi)", [](QuantumCircuit& qc, uint64_t q) { return std::unique_ptr<Gate>(qc.rz(kPi, q)); },
       {kPi}, {Complex(c_pi, -1.0), 0.0, 0.0, Complex(c_pi, 1.0)}},
      {"u2(0, 0)", [](QuantumCircuit& qc, uint64_t q) { return std::unique_ptr<Gate>(qc.u2(0, 0, q)); },
       {0.0, 0.0}, {r, -r, r, r}},
      {"rv(3, 0, 4)", [](QuantumCircuit& qc, uint64_t q) { return std::unique_ptr<Gate>(qc.rv(3, 0, 4, q)); },
       {3.0, 0.0, 4.0},
       {Complex(-0.8011436155469337, -0.47877771528316526), Complex(0.0, -0.3590832864623739),
        Complex(0.0, -0.3590832864623739), Complex(-0.8011436155469337, 0.47877771528316526)}},
      // The zero vector has no axis: its rotation is the identity.
      {"rv(0, 0, 0)", [](QuantumCircuit& qc, uint64_t q) { return std::unique_ptr<Gate>(qc.rv(0, 0, 0, q)); },
       {0.0, 0.0, 0.0}, {1.0, 0.0, 0.0, 1.0}},
      // Squares that underflow give a zero length too.
      {"rv(1e-200, 0, 0)", [](QuantumCircuit& qc, uint64_t q) { return std::unique_ptr<Gate>(qc.rv(1e-200, 0, 0, q)); },
       {1e-200, 0.0, 0.0}, {1.0, 0.0, 0.0, 1.0}},
      {"u0(2.5)", [](QuantumCircuit& qc, uint64_t q) { return std::unique_ptr<Gate>(qc.u0(2.5, q)); },
       {2.5}, {1.0, 0.0, 0.0, 1.0}},
  };
  // Each case gets a fresh one-qubit circuit, so back() is the gate just appended.
  for (const ExactCase& c : cases) {
    SCOPED_TRACE(c.name);
    QuantumCircuit circuit(1);
    c.apply(circuit, 0);
    const GateRecord& record = *circuit.gates().back();
    EXPECT_EQ(record.params, c.params);
    for (int k = 0; k < 4; ++k) {
      // k runs row by row: k = 3 gives row 3 / 2 = 1, column 3 % 2 = 1.
      const Complex value = record.matrix(k / 2, k % 2);
      // Real and imaginary parts are compared separately and exactly, so a failure names the part
      // that differs.
      EXPECT_EQ(value.real(), c.expected[k].real()) << "element " << k;
      EXPECT_EQ(value.imag(), c.expected[k].imag()) << "element " << k;
    }
  }
}

// The elements come from cos and sin of the angles as written: half angles
// as angle * 0.5, a negative exponent by negating the angle first, phi +
// lambda summed once (not a product of two exponentials), and u2 scaled part
// by part by the literal nearest 1/sqrt(2). Checked bit for bit at angles
// where other evaluation orders round differently.
TEST(ComputedOneQubitGatesTest, ElementsFollowTheEvaluationRules) {
  const double a = 0.37, b = -2.1, g = 1.3;
  const double c = std::cos(a * 0.5), s = std::sin(a * 0.5);
  const double k = 0.7071067811865476;
  const double vx = 1.0, vy = -2.0, vz = 0.5;
  // Squares via std::pow, summed in x, y, z order: for (1, -2, 0.5) the length is sqrt(5.25).
  const double length = std::sqrt(std::pow(vx, 2) + std::pow(vy, 2) + std::pow(vz, 2));
  const double cv = std::cos(length * 0.5), sv = std::sin(length * 0.5);
  // The unit rotation axis; the rv elements are cos(length/2) and axis components times
  // sin(length/2).
  const double nx = vx / length, ny = vy / length, nz = vz / length;
  struct Case {
    std::string name;
    Apply apply;
    std::array<Complex, 4> expected;  // row by row
  };
  // The r entries use sin(-b) and cos(-b), not -sin(b) and cos(b); the u and u2 (1,1) entries use
  // cos(b + g) from one sum.
  const std::vector<Case> cases = {
      {"r", [=](QuantumCircuit& qc, uint64_t q) { return std::unique_ptr<Gate>(qc.r(a, b, q)); },
       {c, Complex(std::sin(-b) * s, -std::cos(-b) * s),
        Complex(std::sin(b) * s, -std::cos(b) * s), c}},
      {"rz", [=](QuantumCircuit& qc, uint64_t q) { return std::unique_ptr<Gate>(qc.rz(b, q)); },
       {Complex(std::cos(-b * 0.5), std::sin(-b * 0.5)), 0.0, 0.0,
        Complex(std::cos(b * 0.5), std::sin(b * 0.5))}},
      {"u", [=](QuantumCircuit& qc, uint64_t q) { return std::unique_ptr<Gate>(qc.u(a, b, g, q)); },
       {c, Complex(-std::cos(g) * s, -std::sin(g) * s),
        Complex(std::cos(b) * s, std::sin(b) * s),
        Complex(std::cos(b + g) * c, std::sin(b + g) * c)}},
      {"u2", [=](QuantumCircuit& qc, uint64_t q) { return std::unique_ptr<Gate>(qc.u2(b, g, q)); },
       {Complex(k, 0.0), Complex(-std::cos(g) * k, -std::sin(g) * k),
        Complex(std::cos(b) * k, std::sin(b) * k),
        Complex(std::cos(b + g) * k, std::sin(b + g) * k)}},
      {"rv", [=](QuantumCircuit& qc, uint64_t q) { return std::unique_ptr<Gate>(qc.rv(vx, vy, vz, q)); },
       {Complex(cv, -nz * sv), Complex(-ny * sv, -nx * sv),
        Complex(ny * sv, -nx * sv), Complex(cv, nz * sv)}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    QuantumCircuit circuit(1);
    test.apply(circuit, 0);
    const MatrixXcd& matrix = circuit.gates().back()->matrix;
    for (int e = 0; e < 4; ++e) {
      // Complex equality compares both parts exactly.
      EXPECT_EQ(matrix(e / 2, e % 2), test.expected[e]) << "element " << e;
    }
  }
}

TEST(ComputedOneQubitGatesTest, ArgumentsAreStoredUnvalidated) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  QuantumCircuit circuit(1);
  // u0's matrix ignores its angle, so even NaN leaves an identity matrix while the NaN is still
  // kept in params.
  circuit.u0(nan, 0);
  circuit.rx(inf, 0);
  circuit.p(1000.0, 0);
  ASSERT_EQ(circuit.gates().size(), 3u);
  ASSERT_EQ(circuit.gates()[0]->params.size(), 1u);
  EXPECT_TRUE(std::isnan(circuit.gates()[0]->params[0]));
  EXPECT_EQ(circuit.gates()[0]->matrix, MatrixXcd::Identity(2, 2));
  EXPECT_EQ(circuit.gates()[1]->params, std::vector<double>{inf});
  // cos(inf) is NaN under IEEE arithmetic, so an unvalidated infinite angle yields a NaN element.
  EXPECT_TRUE(std::isnan(circuit.gates()[1]->matrix(0, 0).real()));
  // Not reduced modulo 2 pi.
  EXPECT_EQ(circuit.gates()[2]->params, std::vector<double>{1000.0});
  // Exact equality with cos(1000) and sin(1000) shows the raw angle reaches the trig calls.
  EXPECT_EQ(circuit.gates()[2]->matrix(1, 1), Complex(std::cos(1000.0), std::sin(1000.0)));
}

// Pairs of gates whose records must be bit-for-bit equal apart from the
// gate type.
TEST(ComputedOneQubitGatesTest, TwinGatesGiveEqualMatrices) {
  QuantumCircuit circuit(1);
  auto u = circuit.u(0.4, -1.3, 2.6, 0);
  auto u3 = circuit.u3(0.4, -1.3, 2.6, 0);
  auto p = circuit.p(-0.77, 0);
  auto u1 = circuit.u1(-0.77, 0);
  auto r = circuit.r(1.9, 0.0, 0);
  auto rx = circuit.rx(1.9, 0);
  const auto& g = circuit.gates();
  EXPECT_EQ(g[0]->gate_type, GateId::kU);
  EXPECT_EQ(g[1]->gate_type, GateId::kU);
  EXPECT_EQ(g[0]->params, g[1]->params);
  EXPECT_EQ(g[0]->matrix, g[1]->matrix);
  EXPECT_EQ(g[0]->GetName(), g[1]->GetName());
  EXPECT_EQ(typeid(*u), typeid(UGate));
  EXPECT_EQ(typeid(*u3), typeid(U3Gate));
  EXPECT_EQ(g[2]->gate_type, GateId::kP);
  // p and u1 keep distinct gate types even though their matrices match bit for bit.
  EXPECT_EQ(g[3]->gate_type, GateId::kU1);
  EXPECT_EQ(g[2]->matrix, g[3]->matrix);
  // r(theta, 0) must equal rx(theta) exactly: with phi = 0 the r axis lies along X.
  EXPECT_EQ(g[4]->matrix, g[5]->matrix);
}

TEST(ComputedOneQubitGatesTest, ListAndRegisterFormsRepeatTheArguments) {
  QuantumRegister head(1, ""), reg(2, ""), tail(1, "");
  QuantumCircuit circuit(std::vector<RegisterArgument>{&head, &reg, &tail});  // reg: qubits 1, 2
  // A list entry repeated (qubit 3 twice) still gets its own record, in list order.
  auto listed = circuit.u_list(0.5, 1.5, -2.5, {3, 0, 3}, "lbl");
  // One record per qubit of reg, in register order: qubits 1 then 2.
  auto spanned = circuit.rv_register(1.0, 2.0, -2.0, reg, "reg");
  ASSERT_EQ(circuit.gates().size(), 5u);
  ASSERT_EQ(listed->records.size(), 3u);
  ASSERT_EQ(spanned->records.size(), 2u);
  EXPECT_EQ(typeid(*listed), typeid(UGate));
  EXPECT_EQ(typeid(*spanned), typeid(RVGate));
  EXPECT_EQ(listed->label, "lbl");
  const std::vector<uint64_t> qubits = {3, 0, 3, 1, 2};
  for (size_t k = 0; k < circuit.gates().size(); ++k) {
    SCOPED_TRACE(k);
    const GateRecord& record = *circuit.gates()[k];
    EXPECT_EQ(record.qubits, std::vector<uint64_t>{qubits[k]});
    EXPECT_EQ(record.label, k < 3 ? "lbl" : "reg");
    EXPECT_EQ(record.params, k < 3 ? (std::vector<double>{0.5, 1.5, -2.5})
                                   : (std::vector<double>{1.0, 2.0, -2.0}));
    // Every record from one call has the same matrix as that call's first record, at index 0 or 3.
    EXPECT_EQ(record.matrix, circuit.gates()[k < 3 ? 0 : 3]->matrix);
    // Handles list their records in the same order the circuit appended them.
    const GateRecordPtr& held = k < 3 ? listed->records[k] : spanned->records[k - 3];
    EXPECT_EQ(held, circuit.gates()[k]);
  }
  // Each record holds its own copy of the matrix.
  EXPECT_NE(circuit.gates()[0]->matrix.data(), circuit.gates()[1]->matrix.data());
}

TEST(ComputedOneQubitGatesTest, BadQubitIsRefused) {
  QuantumCircuit circuit(3);
  try {
    // Qubit 3 is one past the last index of a three-qubit circuit.
    circuit.ry(0.1, 3);
    FAIL() << "no exception";
  } catch (const RunTimeError& e) {
    EXPECT_STREQ(e.what(), "Invalid Parameter passed to the gate instruction.");
  }
  // The refusal leaves no record and no active mark behind.
  EXPECT_TRUE(circuit.gates().empty());
  EXPECT_EQ(circuit.active_qubits(), (std::vector<int64_t>{0, 0, 0}));

  // The list form keeps the records appended before the bad item.
  EXPECT_THROW(circuit.u2_list(0.1, 0.2, {1, -1, 0}), RunTimeError);
  // Only qubit 1, before the bad entry, got a record; qubit 0 after it never did.
  ASSERT_EQ(circuit.gates().size(), 1u);
  EXPECT_EQ(circuit.gates()[0]->qubits, std::vector<uint64_t>{1});
  EXPECT_EQ(circuit.active_qubits(), (std::vector<int64_t>{0, 1, 0}));
}

// The appenders write into any destination list, for composite bodies.
TEST(ComputedOneQubitGatesTest, AppendersWriteIntoTheGivenList) {
  QuantumCircuit circuit(2);
  GateRecordList body;
  // Both appenders are expected to return 0 here.
  EXPECT_EQ(AppendU1(circuit, 0.25, 1, body, "b"), 0);
  EXPECT_EQ(AppendU3(circuit, 0.1, 0.2, 0.3, 0, body, "b"), 0);
  // The records go only into body; the circuit's own list stays empty.
  EXPECT_TRUE(circuit.gates().empty());
  ASSERT_EQ(body.size(), 2u);
  EXPECT_EQ(body[0]->gate_type, GateId::kU1);
  EXPECT_EQ(body[1]->gate_type, GateId::kU);
  EXPECT_EQ(body[1]->label, "b");
  // Yet the circuit still marks qubits 1 and 0 as active.
  EXPECT_EQ(circuit.active_qubits(), (std::vector<int64_t>{1, 1}));
}

}  // namespace

}  // namespace taviron
