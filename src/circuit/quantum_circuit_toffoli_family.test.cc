/*
 * Tests the three-qubit composite gates ccx, ccz, cswap and rccx, plus the second names toffoli
 * and fredkin. A table pairs each method with its default label, body length, handle class and,
 * except for rccx, a dense ideal unitary. The tests multiply each body out and compare it with the
 * ideal over several operand orders, and check the composite's fields and its handle. They also
 * check the exact record sequence of each body, and rccx's angles and its match with Toffoli up to
 * phases. Finally they check that second names build identical records, that bad operands leave
 * the circuit untouched, and that a condition set through the handle stays on the composite.
 */
#include <array>
#include <complex>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include <gtest/gtest.h>

#include "circuit/quantum_circuit.h"
#include "circuit/testing/dense_unitary.h"
#include "foundation/exceptions.h"
#include "foundation/gate_matrix_constants.h"
#include "foundation/testing/gate_id_printer.h"

namespace taviron {

namespace {

using Complex = std::complex<double>;
using Operands = std::array<uint64_t, 3>;
using Apply = std::function<std::unique_ptr<Gate>(QuantumCircuit&, const Operands&,
                                                  const std::string& label)>;

// pi and pi/4 as they appear in rccx's expected u2 and u1 parameters; the params are compared with
// EXPECT_EQ, so these must be the very doubles the gate method stores.
constexpr double kPi = 3.141592653589793;
constexpr double kQuarterPi = 0.7853981633974483;

const std::string kInvalidParameter = "Invalid Parameter passed to the gate instruction.";

// The ideal controlled swap of qubits t1 and t2 under control c.
MatrixXcd IdealFredkin(uint64_t c, uint64_t t1, uint64_t t2, int num_qubits) {
  // Qubit k is bit k of the basis index, so num_qubits must stay below 64 for this shift.
  const uint64_t dim = uint64_t{1} << num_qubits;
  MatrixXcd result = MatrixXcd::Zero(dim, dim);
  // Builds a permutation column by column: basis state `column` maps to itself unless the control
  // bit is set and the two target bits differ, in which case both target bits flip. With c=0,
  // t1=1, t2=2, column 3 (binary 011) has the control set, b1=1 and b2=0, so it goes to row 3 ^ 6
  // = 5.
  for (uint64_t column = 0; column < dim; ++column) {
    uint64_t row = column;
    const uint64_t b1 = (column >> t1) & 1u;
    const uint64_t b2 = (column >> t2) & 1u;
    if (((column >> c) & 1u) && b1 != b2) row ^= (uint64_t{1} << t1) | (uint64_t{1} << t2);
    result(row, column) = 1.0;
  }
  return result;
}

// Diagonal Z, written out here to serve as the controlled block of ccz's ideal unitary.
MatrixXcd PauliZ() {
  MatrixXcd m(2, 2);
  m << 1, 0, 0, -1;
  return m;
}

// The first two operands are the controls and the third is the target, the same order in which ccx
// takes them.
MatrixXcd IdealToffoli(const Operands& q) {
  return dense_unitary::ControlledUnitary(dense_unitary::PauliX(), {q[0], q[1]}, q[2], 3);
}

// One table row per method. toffoli and fredkin repeat the label, body size, handle class and
// ideal of ccx and cswap, because they must build the same records.
struct CompositeCase {
  std::string name;
  Apply apply;
  std::string default_label;
  // Number of records in the composite's body.
  size_t body_size;
  // Dynamic class expected of the returned handle, compared against typeid of *handle.
  std::type_index handle_type;
  // The ideal unitary for the operands, or none for rccx.
  std::function<MatrixXcd(const Operands&)> ideal;
};

const std::vector<CompositeCase>& Composites() {
  // Function-local static, built once on the first call. Each lambda widens the method's typed
  // handle to Gate, so every test can call any method through one Apply signature.
  static const std::vector<CompositeCase> cases = {
      {"ccx", [](QuantumCircuit& qc, const Operands& q, const std::string& l) {
         return std::unique_ptr<Gate>(qc.ccx(q[0], q[1], q[2], l)); },
       "ccx", 15, typeid(CCXGate), IdealToffoli},
      {"toffoli", [](QuantumCircuit& qc, const Operands& q, const std::string& l) {
         return std::unique_ptr<Gate>(qc.toffoli(q[0], q[1], q[2], l)); },
       "ccx", 15, typeid(CCXGate), IdealToffoli},
      {"ccz", [](QuantumCircuit& qc, const Operands& q, const std::string& l) {
         return std::unique_ptr<Gate>(qc.ccz(q[0], q[1], q[2], l)); },
       "ccz", 17, typeid(CCZGate),
       [](const Operands& q) { return dense_unitary::ControlledUnitary(PauliZ(), {q[0], q[1]}, q[2], 3); }},
      {"cswap", [](QuantumCircuit& qc, const Operands& q, const std::string& l) {
         return std::unique_ptr<Gate>(qc.cswap(q[0], q[1], q[2], l)); },
       "cswap", 17, typeid(CSWAPGate),
       [](const Operands& q) { return IdealFredkin(q[0], q[1], q[2], 3); }},
      {"fredkin", [](QuantumCircuit& qc, const Operands& q, const std::string& l) {
         return std::unique_ptr<Gate>(qc.fredkin(q[0], q[1], q[2], l)); },
       "cswap", 17, typeid(CSWAPGate),
       [](const Operands& q) { return IdealFredkin(q[0], q[1], q[2], 3); }},
      {"rccx", [](QuantumCircuit& qc, const Operands& q, const std::string& l) {
         return std::unique_ptr<Gate>(qc.rccx(q[0], q[1], q[2], l)); },
       "Rccx", 9, typeid(RCCXGate), nullptr},
  };
  return cases;
}

// Operand permutations, the fully reversed one included, so a decomposition that only worked for
// sorted qubits would fail.
const std::vector<Operands> kOperandOrders = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}, {2, 1, 0}};

TEST(ToffoliFamilyTest, BodiesMultiplyOutToTheIdealGates) {
  for (const CompositeCase& gate : Composites()) {
    // rccx has no ideal: its body equals Toffoli only up to phases, which RccxRecordsAndParameters
    // checks separately.
    if (!gate.ideal) continue;
    for (const Operands& q : kOperandOrders) {
      SCOPED_TRACE(gate.name + " on " + std::to_string(q[0]) + std::to_string(q[1]) +
                   std::to_string(q[2]));
      QuantumCircuit circuit(3);
      gate.apply(circuit, q, "");
      // The 1e-12 bound absorbs rounding from the T and Tdg entries across the 15 to 17 records
      // that are multiplied.
      const MatrixXcd unitary = dense_unitary::RecordsUnitary(circuit.gates(), 3);
      EXPECT_LT(dense_unitary::MaxDistance(unitary, gate.ideal(q)), 1e-12);
    }
  }
}

TEST(ToffoliFamilyTest, CompositeRecordAndHandle) {
  for (const CompositeCase& gate : Composites()) {
    for (const std::string label : {"", "foo"}) {
      SCOPED_TRACE(gate.name + " label '" + label + "'");
      QuantumCircuit circuit(4);
      // A prior h on qubit 3 makes the composite the second record. The checks therefore read
      // gates().back(), and qubit 3 must also end up marked.
      circuit.h(3);
      std::unique_ptr<Gate> handle = gate.apply(circuit, {2, 0, 1}, label);
      ASSERT_EQ(circuit.gates().size(), 2u);
      const GateRecord& composite = *circuit.gates().back();
      EXPECT_EQ(composite.gate_type, GateId::kComposite);
      // An empty label falls back to the gate's default on the composite only; body records and
      // the handle keep the label exactly as given, empty included.
      EXPECT_EQ(composite.label, label.empty() ? gate.default_label : label);
      EXPECT_EQ(composite.qubits, (std::vector<uint64_t>{2, 0, 1}));
      EXPECT_TRUE(composite.params.empty());
      EXPECT_EQ(composite.matrix.size(), 0);
      EXPECT_TRUE(composite.clbits.empty());
      EXPECT_TRUE(composite.texts.empty());
      EXPECT_FALSE(composite.conditioned);
      ASSERT_EQ(composite.body.size(), gate.body_size);
      for (const GateRecordPtr& part : composite.body) {
        EXPECT_EQ(part->label, label);
        EXPECT_FALSE(part->conditioned);
      }
      // typeid of the dereferenced handle yields its dynamic class, even though the apply lambdas
      // return it as Gate.
      EXPECT_EQ(std::type_index(typeid(*handle)), gate.handle_type);
      EXPECT_EQ(handle->label, label);
      ASSERT_EQ(handle->records.size(), 1u);
      EXPECT_EQ(handle->records[0], circuit.gates().back());
      EXPECT_EQ(circuit.active_qubits(), (std::vector<int64_t>{1, 1, 1, 1}));
    }
  }
}

// (gate type, qubits) of every body record.
using BodyShape = std::vector<std::pair<GateId, std::vector<uint64_t>>>;

BodyShape ShapeOf(const GateRecordList& body) {
  BodyShape shape;
  for (const GateRecordPtr& part : body) shape.push_back({part->gate_type, part->qubits});
  return shape;
}

// ccx's record sequence on (c1, c2, t); the other bodies are built around it.
BodyShape CcxShape(uint64_t c1, uint64_t c2, uint64_t t) {
  constexpr GateId h = GateId::kH, cx = GateId::kCX, tg = GateId::kT, tdg = GateId::kTdg;
  return {{h, {t}},       {cx, {c2, t}}, {tdg, {t}},     {cx, {c1, t}}, {tg, {t}},
          {cx, {c2, t}},  {tdg, {t}},    {cx, {c1, t}},  {tg, {c2}},    {tg, {t}},
          {h, {t}},       {cx, {c1, c2}}, {tg, {c1}},    {tdg, {c2}},   {cx, {c1, c2}}};
}

// Puts `edge` at both ends of `middle`; `middle` is taken by value, so the caller's shape stays
// unchanged.
BodyShape Surrounded(std::pair<GateId, std::vector<uint64_t>> edge, BodyShape middle) {
  middle.insert(middle.begin(), edge);
  middle.push_back(edge);
  return middle;
}

TEST(ToffoliFamilyTest, BodyRecordSequences) {
  QuantumCircuit circuit(4);
  circuit.ccx(3, 1, 2);
  circuit.ccz(3, 1, 2);
  circuit.cswap(3, 1, 2);
  EXPECT_EQ(ShapeOf(circuit.gates()[0]->body), CcxShape(3, 1, 2));
  // ccz(3,1,2) is ccx(3,1,2) between two H on target 2. cswap(3,1,2) is ccx(3,1,2) between two CX
  // with control 2 and target 1. Each adds two records, which is why both bodies have 17.
  EXPECT_EQ(ShapeOf(circuit.gates()[1]->body), Surrounded({GateId::kH, {2}}, CcxShape(3, 1, 2)));
  EXPECT_EQ(ShapeOf(circuit.gates()[2]->body), Surrounded({GateId::kCX, {2, 1}}, CcxShape(3, 1, 2)));
  const auto& constants = GateMatrixConstants::Get();
  // Only ccx's body is matrix-checked; ccz and cswap add only H and CX, which use the same
  // constants.
  for (const GateRecordPtr& part : circuit.gates()[0]->body) {
    EXPECT_TRUE(part->params.empty());
    switch (part->gate_type) {
      case GateId::kH: EXPECT_EQ(part->matrix, constants.MatrixH); break;
      case GateId::kT: EXPECT_EQ(part->matrix, constants.MatrixT); break;
      case GateId::kTdg: EXPECT_EQ(part->matrix, constants.MatrixTdg); break;
      case GateId::kCX: EXPECT_EQ(part->matrix, constants.MatrixCX); break;
      default: ADD_FAILURE() << "unexpected gate type " << GateNumber(part->gate_type);
    }
  }
}

TEST(ToffoliFamilyTest, RccxRecordsAndParameters) {
  QuantumCircuit circuit(3);
  circuit.rccx(2, 0, 1);
  const GateRecordList& body = circuit.gates()[0]->body;
  struct Expected {
    GateId gate_type;
    std::vector<uint64_t> qubits;
    std::vector<double> params;
  };
  // Target 1 lies between two u2(0, pi) records and gets u1 by plus and minus pi/4 in turn,
  // between CX gates. The second control (0) drives two CX, and the first control (2) drives only
  // the middle one.
  const std::vector<Expected> expected = {
      {GateId::kU2, {1}, {0.0, kPi}},       {GateId::kU1, {1}, {kQuarterPi}}, {GateId::kCX, {0, 1}, {}},
      {GateId::kU1, {1}, {-kQuarterPi}},    {GateId::kCX, {2, 1}, {}},        {GateId::kU1, {1}, {kQuarterPi}},
      {GateId::kCX, {0, 1}, {}},            {GateId::kU1, {1}, {-kQuarterPi}}, {GateId::kU2, {1}, {0.0, kPi}},
  };
  ASSERT_EQ(body.size(), expected.size());
  for (size_t k = 0; k < body.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(body[k]->gate_type, expected[k].gate_type);
    EXPECT_EQ(body[k]->qubits, expected[k].qubits);
    EXPECT_EQ(body[k]->params, expected[k].params);
  }
  // u2(0, pi) carries the matrix of the u2 gate method with those angles.
  QuantumCircuit reference(3);
  // A separate reference circuit gives the matrices that u2 and u1 build for these angles, so
  // body[0] and body[3] can be compared with them exactly.
  reference.u2(0.0, kPi, 1);
  reference.u1(-kQuarterPi, 1);
  EXPECT_EQ(body[0]->matrix, reference.gates()[0]->matrix);
  EXPECT_EQ(body[3]->matrix, reference.gates()[1]->matrix);

  // A Toffoli up to phases: the same permutation, with unit-modulus entries.
  const MatrixXcd unitary = dense_unitary::RecordsUnitary(circuit.gates(), 3);
  const MatrixXcd toffoli = IdealToffoli({2, 0, 1});
  // Comparing entry moduli checks that the nonzero pattern matches Toffoli and that each nonzero
  // entry has modulus 1 within 1e-12, while their phases may differ.
  EXPECT_LT((unitary.cwiseAbs() - toffoli.cwiseAbs()).cwiseAbs().maxCoeff(), 1e-12);
}

TEST(ToffoliFamilyTest, SecondNamesBuildTheSameRecords) {
  QuantumCircuit circuit(3);
  circuit.ccx(1, 2, 0, "x");
  circuit.toffoli(1, 2, 0, "x");
  circuit.cswap(1, 2, 0);
  circuit.fredkin(1, 2, 0);
  // Records 0 and 1 are ccx and toffoli with label "x", and records 2 and 3 are cswap and fredkin
  // with default labels. Each pair must agree field by field, down to every body record.
  for (size_t pair : {0, 2}) {
    const GateRecord& a = *circuit.gates()[pair];
    const GateRecord& b = *circuit.gates()[pair + 1];
    EXPECT_EQ(a.label, b.label);
    EXPECT_EQ(a.qubits, b.qubits);
    ASSERT_EQ(a.body.size(), b.body.size());
    for (size_t k = 0; k < a.body.size(); ++k) {
      EXPECT_EQ(a.body[k]->gate_type, b.body[k]->gate_type);
      EXPECT_EQ(a.body[k]->qubits, b.body[k]->qubits);
      EXPECT_EQ(a.body[k]->matrix, b.body[k]->matrix);
      EXPECT_EQ(a.body[k]->label, b.body[k]->label);
    }
  }
}

TEST(ToffoliFamilyTest, BadOperandsChangeNothing) {
  // Duplicates in each pair of positions, an index equal to the qubit count in first or last
  // position, and UINT64_MAX in the middle.
  const std::vector<Operands> bad = {{0, 0, 2}, {1, 2, 1}, {2, 1, 2}, {0, 1, 3},
                                     {3, 1, 0}, {0, UINT64_MAX, 1}};
  for (const CompositeCase& gate : Composites()) {
    for (const Operands& q : bad) {
      SCOPED_TRACE(gate.name + " on " + std::to_string(q[0]) + "," + std::to_string(q[1]) +
                   "," + std::to_string(q[2]));
      QuantumCircuit circuit(3);
      try {
        gate.apply(circuit, q, "");
        ADD_FAILURE() << "no exception";
      } catch (const RunTimeError& e) {
        EXPECT_EQ(e.what(), kInvalidParameter);
      }
      EXPECT_TRUE(circuit.gates().empty());
      // Unlike pauli, a failure here marks no qubit: all three operands are refused before any
      // record or mark is made.
      EXPECT_EQ(circuit.active_qubits(), (std::vector<int64_t>{0, 0, 0}));
    }
  }
  // The highest qubit is a valid operand.
  QuantumCircuit circuit(3);
  // Qubit 2 is the highest index of a three-qubit circuit, so the range check must accept it.
  EXPECT_NO_THROW(circuit.ccx(0, 1, 2));
}

TEST(ToffoliFamilyTest, ConditionGoesOnTheCompositeOnly) {
  QuantumCircuit circuit(3);
  auto handle = circuit.ccz(0, 1, 2);
  // Conditioning through the handle sets the flag on the composite record only; each body record
  // stays unconditioned.
  handle->c_if_clbit(uint64_t{1}, 1);
  EXPECT_TRUE(circuit.gates()[0]->conditioned);
  for (const GateRecordPtr& part : circuit.gates()[0]->body) EXPECT_FALSE(part->conditioned);
}

}  // namespace

}  // namespace taviron
