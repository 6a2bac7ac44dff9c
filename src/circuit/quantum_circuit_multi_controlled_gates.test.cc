/*
 * Checks the multi-controlled methods mcp, mcrx, mcry, mcrz, mcx and mct through one table of
 * MethodCase rows. Each row holds a call with a uniform signature, the composite's default label
 * and the ideal target gate for when every control is 1. MakeLayout gives each method an unsorted
 * control list with a repeat, so every test also exercises the sorting and deduplication the
 * methods perform. The tests multiply the appended records out to a dense unitary and compare it
 * with the ideal controlled gate. They also inspect the composite's fields, the leaves of small
 * bodies and the fixed gates mcx hands over to, and check that bad or huge inputs are refused
 * while the circuit stays empty.
 */
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "circuit/quantum_circuit_append_compose.h"
#include "circuit/quantum_circuit.h"
#include "circuit/testing/dense_unitary.h"
#include "circuit/testing/composite_checks.h"
#include "foundation/exceptions.h"
#include "foundation/testing/gate_id_printer.h"

namespace taviron {

namespace {

using namespace circuit_testing;

// Compared with EXPECT_EQ rather than a tolerance (leaf parameters, pi/16, composite params), so
// these must round to the same doubles as the angles the methods write into records; a literal
// that rounds differently fails those checks.
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;

// One multi-controlled method called with its angle (mcx ignores it); the
// handle's label and records are returned.
using Method = std::function<std::unique_ptr<Gate>(
    QuantumCircuit&, double, std::vector<uint64_t>, uint64_t,
    const std::string&)>;

// One row per method: its name for traces, the label the composite carries when the caller passes
// an empty one, a call with a uniform signature, and the ideal target gate for a given angle.
struct MethodCase {
  const char* name;
  // mct's row also holds "mcx", since mct forwards every argument to mcx.
  const char* default_label;
  Method call;
  // The gate on the target when every control is 1.
  std::function<MatrixXcd(double)> target_gate;
};

// Built once on first use; being static, the rows outlive the references and the pointer the tests
// keep to them across iterations.
const std::vector<MethodCase>& Methods() {
  static const std::vector<MethodCase> methods = {
      {"mcp", "mcphase",
       [](QuantumCircuit& c, double a, std::vector<uint64_t> cs, uint64_t t,
          const std::string& l) -> std::unique_ptr<Gate> {
         return c.mcp(a, cs, t, l);
       },
       dense_unitary::Phase},
      {"mcrx", "mcrx",
       [](QuantumCircuit& c, double a, std::vector<uint64_t> cs, uint64_t t,
          const std::string& l) -> std::unique_ptr<Gate> {
         // false for use_basis_gates, which UnreadArgumentsChangeNothing shows has no effect.
         return c.mcrx(a, cs, t, false, l);
       },
       dense_unitary::RotationX},
      {"mcry", "mcry",
       [](QuantumCircuit& c, double a, std::vector<uint64_t> cs, uint64_t t,
          const std::string& l) -> std::unique_ptr<Gate> {
         return c.mcry(a, cs, t, false, l);
       },
       dense_unitary::RotationY},
      // mcrz is the multi-controlled phase diag(1, e^(i lambda)).
      {"mcrz", "mcrz",
       [](QuantumCircuit& c, double a, std::vector<uint64_t> cs, uint64_t t,
          const std::string& l) -> std::unique_ptr<Gate> {
         return c.mcrz(a, cs, t, false, l);
       },
       dense_unitary::Phase},
      {"mcx", "mcx",
       [](QuantumCircuit& c, double, std::vector<uint64_t> cs, uint64_t t,
          const std::string& l) -> std::unique_ptr<Gate> {
         // The angle is dropped; an empty ancilla list and a mode string are passed, though
         // neither changes the result.
         return c.mcx(cs, t, {}, "noancilla", l);
       },
       [](double) { return dense_unitary::PauliX(); }},
      {"mct", "mcx",
       [](QuantumCircuit& c, double, std::vector<uint64_t> cs, uint64_t t,
          const std::string& l) -> std::unique_ptr<Gate> {
         return c.mct(cs, t, {}, "noancilla", l);
       },
       [](double) { return dense_unitary::PauliX(); }},
  };
  return methods;
}

// n controls and the target in the middle of the circuit, the controls
// listed in descending order with one repeat. Up to four controls the last
// qubit stays idle (larger circuits would only slow the dense products).
struct Layout {
  // Controls plus target, plus one more when has_idle is set.
  int num_qubits;
  std::vector<uint64_t> controls;  // as passed
  // The control list as the composite should store it after the methods sort it and drop the
  // repeat; also the controls of the ideal unitary.
  std::vector<uint64_t> sorted;    // distinct, ascending
  uint64_t target;
  bool has_idle;
};

// Worked for n = 3: has_idle is true, num_qubits = 5, target = 1, sorted = {0, 2, 3} and controls
// = {3, 2, 0, 0}, with qubit 4 idle. For n = 5 there is no idle qubit: 6 qubits, target 2, sorted
// {0, 1, 3, 4, 5}.
Layout MakeLayout(uint64_t n) {
  Layout layout;
  layout.has_idle = n <= 4;
  layout.num_qubits = static_cast<int>(n + 1 + (layout.has_idle ? 1 : 0));
  // n / 2 puts the target between controls for n >= 2 (n = 2 gives controls 0 and 2 around target
  // 1); for n = 1 the target is qubit 0.
  layout.target = n / 2;
  for (uint64_t q = 0; q <= n; ++q) {
    if (q != layout.target) layout.sorted.push_back(q);
  }
  layout.controls.assign(layout.sorted.rbegin(), layout.sorted.rend());
  // Duplicates the smallest control, so deduplication is exercised for every n.
  layout.controls.push_back(layout.sorted.front());
  return layout;
}

// For every method and 1 to 6 controls, the appended records must multiply out, within 1e-12, to
// the controlled target gate; this covers both the fixed gates mcx uses up to four controls and
// the Gray-code bodies beyond.
TEST(MultiControlledGatesTest, MultiplyOutToTheIdealGate) {
  const double angle = 0.9;
  for (const MethodCase& method : Methods()) {
    for (uint64_t n = 1; n <= 6; ++n) {
      SCOPED_TRACE(method.name + std::string(" with ") + std::to_string(n) +
                   " controls");
      const Layout layout = MakeLayout(n);
      QuantumCircuit circuit(layout.num_qubits, 0);
      method.call(circuit, angle, layout.controls, layout.target, "");
      // Exactly one top-level record, even where mcx appends a plain cx for one control.
      ASSERT_EQ(circuit.gates().size(), 1u);
      const MatrixXcd ideal = dense_unitary::ControlledUnitary(
          method.target_gate(angle), layout.sorted, layout.target,
          layout.num_qubits);
      EXPECT_LT(dense_unitary::MaxDistance(
                    dense_unitary::RecordsUnitary(circuit.gates(),
                                                  layout.num_qubits),
                    ideal),
                1e-12);
      // Every control and the target must be marked active while the idle last qubit stays 0, so
      // only touched qubits are marked.
      for (int q = 0; q < layout.num_qubits; ++q) {
        const bool idle = layout.has_idle && q == layout.num_qubits - 1;
        EXPECT_EQ(circuit.active_qubits()[q], idle ? 0 : 1);
      }
    }
  }
}

// n = 2 for the rotations and the phase; 5 for mcx and mct, the smallest count that builds their
// own composite, whose stored parameter is then pi rather than the angle.
TEST(MultiControlledGatesTest, CompositeFields) {
  for (const MethodCase& method : Methods()) {
    // mcx with fewer than five controls hands over to a fixed gate.
    const uint64_t n = std::string(method.default_label) == "mcx" ? 5 : 2;
    for (const std::string label : {"", "named"}) {
      SCOPED_TRACE(method.name + (" label '" + label + "'"));
      const Layout layout = MakeLayout(n);
      QuantumCircuit circuit(layout.num_qubits, 0);
      auto handle =
          method.call(circuit, 0.4, layout.controls, layout.target, label);
      EXPECT_EQ(handle->label, label);
      ASSERT_EQ(handle->records.size(), 1u);
      ASSERT_EQ(circuit.gates().size(), 1u);
      // The handle holds the very record the circuit holds, not a copy.
      EXPECT_EQ(handle->records[0], circuit.gates()[0]);
      const GateRecord& composite = *circuit.gates()[0];
      EXPECT_EQ(composite.gate_type, GateId::kComposite);
      // An empty label falls back to the row's default label; a given one is kept.
      EXPECT_EQ(composite.label, label.empty() ? method.default_label : label);
      // Sorted distinct controls first, then the target, as the composite's qubit list is built.
      std::vector<uint64_t> qubits = layout.sorted;
      qubits.push_back(layout.target);
      EXPECT_EQ(composite.qubits, qubits);
      EXPECT_EQ(composite.params,
                std::vector<double>{n == 5 ? kPi : 0.4});
      EXPECT_TRUE(composite.clbits.empty());
      // A composite carries no matrix of its own; its effect lies in its body.
      EXPECT_EQ(composite.matrix.size(), 0);
      EXPECT_FALSE(composite.conditioned);
      // Body records carry the caller's label as passed, an empty one included, never the default
      // label.
      for (const GateRecordPtr& record : composite.body) {
        EXPECT_EQ(record->label, label);
      }
    }
  }
}

// The rotation and phase methods return their own handle classes; mcx is then run with 1 to 6
// controls on target 0, so each of its paths (cx, ccx, c3x, c4x, composite) must return a handle
// holding the caller's label and the last appended record.
TEST(MultiControlledGatesTest, HandleClasses) {
  QuantumCircuit circuit(8, 0);
  EXPECT_NE(dynamic_cast<MCPGate*>(circuit.mcp(0.1, {0, 1}, 2).get()), nullptr);
  EXPECT_NE(dynamic_cast<MCRXGate*>(circuit.mcrx(0.1, {0, 1}, 2).get()), nullptr);
  EXPECT_NE(dynamic_cast<MCRYGate*>(circuit.mcry(0.1, {0, 1}, 2).get()), nullptr);
  EXPECT_NE(dynamic_cast<MCRZGate*>(circuit.mcrz(0.1, {0, 1}, 2).get()), nullptr);
  for (uint64_t n = 1; n <= 6; ++n) {
    std::vector<uint64_t> controls;
    for (uint64_t k = 1; k <= n; ++k) controls.push_back(k);
    auto handle = circuit.mcx(controls, 0, {}, "noancilla", "x" + std::to_string(n));
    EXPECT_EQ(handle->label, "x" + std::to_string(n));
    ASSERT_EQ(handle->records.size(), 1u);
    EXPECT_EQ(handle->records[0], circuit.gates().back());
  }
}

// Unsorted, repeated controls that reduce to 1 to 4 distinct ones: for example {3, 1, 3} becomes
// {1, 3}, so one ccx composite of 15 records on {1, 3, 0} is expected.
TEST(MultiControlledGatesTest, McxHandsSmallControlCountsToFixedGates) {
  struct Case {
    std::vector<uint64_t> controls;
    GateId gate_type;
    const char* label;
    std::vector<uint64_t> qubits;
    size_t body_size;
  };
  // {2, 2} collapses to a single control, so a bare cx with an empty label and no body is
  // expected.
  const std::vector<Case> cases = {
      {{2, 2}, kCX, "", {2, 0}, 0},
      {{3, 1, 3}, GateId::kComposite, "ccx", {1, 3, 0}, 15},
      {{4, 1, 3}, GateId::kComposite, "c3x", {1, 3, 4, 0}, 31},
      {{5, 4, 1, 3, 1}, GateId::kComposite, "c4x", {1, 3, 4, 5, 0}, 95},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::PrintToString(test.controls));
    QuantumCircuit circuit(6, 0);
    // Ancilla list, mode and label are left at their defaults.
    auto handle = circuit.mcx(test.controls, 0);
    ASSERT_EQ(circuit.gates().size(), 1u);
    const GateRecord& record = *circuit.gates()[0];
    EXPECT_EQ(record.gate_type, test.gate_type);
    EXPECT_EQ(record.label, test.label);
    EXPECT_EQ(record.qubits, test.qubits);
    EXPECT_EQ(record.body.size(), test.body_size);
    ASSERT_EQ(handle->records.size(), 1u);
    EXPECT_EQ(handle->records[0], circuit.gates()[0]);
  }
}

// Five controls on target 0: H, then 2^5 - 1 = 31 leaves interleaved with 2^5 - 2 = 30 cx, then H,
// 63 records in all.
TEST(MultiControlledGatesTest, FiveControlMcxBody) {
  QuantumCircuit circuit(6, 0);
  circuit.mcx({1, 2, 3, 4, 5}, 0);
  const GateRecordList& body = circuit.gates().at(0)->body;
  ASSERT_NO_FATAL_FAILURE(ExpectBodyBetweenTwoH(body, 63u, 0));
  int leaves = 0, cx = 0;
  // Skips the H at each end.
  for (size_t i = 1; i + 1 < body.size(); ++i) {
    const GateRecord& record = *body[i];
    if (record.gate_type == kCX) {
      ++cx;
      continue;
    }
    ++leaves;
    EXPECT_EQ(record.gate_type, kCU1);
    ASSERT_EQ(record.params.size(), 1u);
    // Each leaf is a controlled phase of magnitude pi / 2^(5-1) = pi/16, of either sign.
    EXPECT_EQ(std::abs(record.params[0]), kPi / 16);
    EXPECT_EQ(record.matrix(3, 3), record.params[0]);
    // The target is the second qubit of every leaf.
    EXPECT_EQ(record.qubits[1], 0u);
  }
  EXPECT_EQ(leaves, 31);
  EXPECT_EQ(cx, 30);
}

// With one control the body is a single leaf on (control, target) whose params are the plan's x
// followed by its leaf parameters: mcp gives {a}, mcrx {a, -pi/2, pi/2, 0}, and mcrz, whose x is 0
// and leaf angle a / 2^0 = a, gives {0, 0, a, 0}.
TEST(MultiControlledGatesTest, SingleControlLeaves) {
  struct Case {
    const char* name;
    GateId gate_type;
    std::vector<double> params;
  };
  const double a = 0.3;
  const std::vector<Case> cases = {
      {"mcp", kCP, {a}},
      {"mcrx", kCU, {a, -kHalfPi, kHalfPi, 0.0}},
      {"mcry", kCU, {a, 0.0, 0.0, 0.0}},
      {"mcrz", kCU, {0.0, 0.0, a, 0.0}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Looked up by name in the method table.
    const MethodCase* method = nullptr;
    for (const MethodCase& m : Methods()) {
      if (test.name == std::string(m.name)) method = &m;
    }
    QuantumCircuit circuit(3, 0);
    // Control 2, target 0; the leaf's qubits are expected in that order.
    method->call(circuit, a, {2}, 0, "");
    const GateRecordList& body = circuit.gates().at(0)->body;
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(body[0]->gate_type, test.gate_type);
    EXPECT_EQ(body[0]->qubits, (std::vector<uint64_t>{2, 0}));
    EXPECT_EQ(body[0]->params, test.params);
  }
}

// Two controls give 2^2 - 1 = 3 leaves and 2 cx, in the order leaf, cx, leaf, cx, leaf.
TEST(MultiControlledGatesTest, TwoControlLeaves) {
  const double a = 0.8;
  QuantumCircuit circuit(3, 0);
  circuit.mcrx(a, {0, 1}, 2);
  circuit.mcrz(a, {0, 1}, 2);
  const GateRecordList& rx = circuit.gates().at(0)->body;
  const GateRecordList& rz = circuit.gates().at(1)->body;
  ASSERT_EQ(rx.size(), 5u);
  ASSERT_EQ(rz.size(), 5u);
  // mcrx leaves carry +-a/2 = 0.4: positive on control 1 first, then negative on control 0, then
  // positive again.
  EXPECT_EQ(rx[0]->params, (std::vector<double>{a / 2, -kHalfPi, kHalfPi, 0}));
  EXPECT_EQ(rx[0]->qubits, (std::vector<uint64_t>{1, 2}));
  EXPECT_EQ(rx[1]->gate_type, kCX);
  EXPECT_EQ(rx[2]->params, (std::vector<double>{-a / 2, -kHalfPi, kHalfPi, 0}));
  EXPECT_EQ(rx[2]->qubits, (std::vector<uint64_t>{0, 2}));
  EXPECT_EQ(rx[4]->params, (std::vector<double>{a / 2, -kHalfPi, kHalfPi, 0}));
  // mcrz puts the leaf angle a/2 in the third parameter and its inverse -a/2 in the second, with x
  // held at 0.
  EXPECT_EQ(rz[0]->params, (std::vector<double>{0, 0, a / 2, 0}));
  EXPECT_EQ(rz[2]->params, (std::vector<double>{0, -a / 2, 0, 0}));
  EXPECT_EQ(rz[4]->params, (std::vector<double>{0, 0, a / 2, 0}));
}

// use_basis_gates, the ancilla list and the mode differ between two circuits with six controls;
// the gate lists must still match, qubit lists included.
TEST(MultiControlledGatesTest, UnreadArgumentsChangeNothing) {
  QuantumCircuit plain(7, 0), extra(7, 0);
  const std::vector<uint64_t> controls = {1, 2, 3, 4, 5, 6};
  plain.mcrx(0.2, controls, 0, false);
  extra.mcrx(0.2, controls, 0, true);
  plain.mcry(0.2, controls, 0, false);
  extra.mcry(0.2, controls, 0, true);
  plain.mcrz(0.2, controls, 0, false);
  extra.mcrz(0.2, controls, 0, true);
  plain.mcx(controls, 0);
  extra.mcx(controls, 0, {3, 4}, "recursion");
  plain.mct(controls, 0);
  extra.mct(controls, 0, {1}, "v-chain");
  EXPECT_TRUE(GateListsEqual(plain.gates(), extra.gates()));
  for (size_t i = 0; i < plain.gates().size(); ++i) {
    EXPECT_EQ(plain.gates()[i]->qubits, extra.gates()[i]->qubits);
  }
}

// For every method, each case must throw before any record is appended; the checks run against a
// 4-qubit circuit whose last qubit is 3.
TEST(MultiControlledGatesTest, ChecksRefuseBeforeAnythingChanges) {
  // -1 read as unsigned: larger than any qubit index.
  const uint64_t minus_one = std::numeric_limits<uint64_t>::max();
  struct Case {
    const char* what;
    std::vector<uint64_t> controls;
    uint64_t target;
  };
  const std::vector<Case> cases = {
      {"no control", {}, 0},
      {"target among the controls", {1, 3, 2}, 3},
      {"target outside", {0, 1}, 4},
      {"control outside", {0, 4}, 1},
      {"negative control", {minus_one, 0}, 1},
  };
  for (const MethodCase& method : Methods()) {
    for (const Case& test : cases) {
      SCOPED_TRACE(method.name + std::string(": ") + test.what);
      QuantumCircuit circuit(4, 0);
      ExpectRefusedLeavingCircuitEmpty(circuit, [&] {
        method.call(circuit, 0.5, test.controls, test.target, "");
      });
    }
  }
}

// A body of 2^33 records can never be built: refused with MemoryError at
// once. Above 32 controls the codes cannot be formed at all.
TEST(MultiControlledGatesTest, HugeBodiesAreRefusedWithoutAppending) {
  for (const MethodCase& method : Methods()) {
    SCOPED_TRACE(method.name);
    // 40 qubits, so 32 or 33 controls plus target 0 all pass the range checks and only the size
    // limits can refuse them.
    QuantumCircuit circuit(40, 0);
    std::vector<uint64_t> controls;
    for (uint64_t k = 1; k <= 32; ++k) controls.push_back(k);
    try {
      method.call(circuit, 0.5, controls, 0, "");
      ADD_FAILURE() << "32 controls accepted";
    } catch (const std::bad_alloc& e) {
      // rfind from position 0 can only match at the start, so this checks the message prefix and
      // leaves the figure after it free.
      EXPECT_EQ(std::string(e.what()).rfind("A multi-controlled gate of 32 controls needs ", 0), 0u)
          << e.what();
    }
    controls.push_back(33);
    try {
      method.call(circuit, 0.5, controls, 0, "");
      ADD_FAILURE() << "33 controls accepted";
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "invalid string position");
    }
    // Neither refusal leaves a record behind.
    EXPECT_TRUE(circuit.gates().empty());
  }
}

}  // namespace

}  // namespace taviron
