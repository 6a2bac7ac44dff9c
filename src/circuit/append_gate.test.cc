/*
 * Tests of AppendGate and AppendGateArity, which choose a gate method by id or composite kind.
 * Every catalogue id with a method reports an arity and, given that many qubits and parameters,
 * appends exactly one record of its own id with them in argument order. Ids without a method
 * report none and append nothing. Fixed composites called by kind append one record with a fixed
 * body. Wrong counts return null and leave the circuit untouched, and the methods' own checks
 * still throw through the lookup.
 */
#include "circuit/append_gate.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "circuit/fixed_composite_steps.h"
#include "foundation/exceptions.h"
#include "circuit/quantum_circuit.h"
#include "foundation/gate_name_table.h"
#include "foundation/testing/gate_id_printer.h"

namespace taviron {

namespace {

// Distinct qubits out of order, all below 5, so any prefix of up to five is valid on the
// five-qubit circuits and a reordering would show; the distinct parameters make a misplaced one
// visible.
const std::vector<uint64_t> kQubits = {3, 0, 4, 1, 2};
const std::vector<double> kParameters = {0.25, -0.5, 0.75, 1.5};

// The first `count` entries; for example, 2 gives {3, 0}.
std::vector<uint64_t> FirstQubits(size_t count) {
  return {kQubits.begin(), kQubits.begin() + static_cast<std::ptrdiff_t>(count)};
}

std::vector<double> FirstParameters(size_t count) {
  return {kParameters.begin(), kParameters.begin() + static_cast<std::ptrdiff_t>(count)};
}

TEST(AppendGateTest, EveryCatalogueGateWithAMethodAppendsItsOwnRecord) {
  // The ids that no method appends from qubits and parameters alone.
  const std::vector<GateId> without_method = {
      GateId::kId,      GateId::kCXSpare, GateId::kMeasure, GateId::kBarrierSpare,
      GateId::kBarrier, GateId::kCSwap,   GateId::kCCX,     GateId::kCCZ,
      GateId::kEmpty,   GateId::kComposite};
  for (const GateDescriptor& entry : kGateCatalogue) {
    // The trace names the entry and its number, so a failure points at one catalogue row.
    SCOPED_TRACE(std::string(entry.name) + " " + std::to_string(GateNumber(entry.id)));
    const std::optional<GateArity> arity = AppendGateArity(entry.id);
    QuantumCircuit circuit(5, 0);
    const bool has_method = std::find(without_method.begin(), without_method.end(), entry.id) ==
                            without_method.end();
    // An arity is reported exactly for the ids outside the list above.
    ASSERT_EQ(arity.has_value(), has_method);
    if (!has_method) {
      // For an id with no method, even one qubit and no parameters yields null.
      EXPECT_EQ(AppendGate(circuit, entry.id, {0}, {}), nullptr);
      EXPECT_TRUE(circuit.gates().empty());
      continue;
    }
    const std::vector<uint64_t> qubits = FirstQubits(arity->qubits);
    const std::vector<double> parameters = FirstParameters(arity->parameters);
    const std::unique_ptr<Gate> handle = AppendGate(circuit, entry.id, qubits, parameters);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(circuit.gates().size(), 1u);
    // The handle holds the same record pointers as the circuit's list.
    EXPECT_EQ(handle->records, circuit.gates());
    const GateRecord& record = *circuit.gates()[0];
    EXPECT_EQ(record.gate_type, entry.id);
    EXPECT_EQ(record.qubits, qubits);
    EXPECT_EQ(record.params, parameters);
    EXPECT_EQ(record.label, "");
  }
  EXPECT_EQ(AppendGateArity(GateId::kNone), std::nullopt);
}

TEST(AppendGateTest, FixedCompositesByKind) {
  // Every kind numbered from 0 through kMcx.
  for (int k = 0; k <= static_cast<int>(CompositeKind::kMcx); ++k) {
    const auto kind = static_cast<CompositeKind>(k);
    SCOPED_TRACE(CompositeKindName(kind));
    const std::optional<GateArity> arity = AppendGateArity(kind);
    QuantumCircuit circuit(5, 0);
    // A kind has an arity exactly when FixedCompositeSteps gives steps for it.
    ASSERT_EQ(arity.has_value(), FixedCompositeSteps(kind) != nullptr);
    if (!arity) {
      EXPECT_EQ(AppendGate(circuit, kind, {0, 1, 2}, {}), nullptr);
      EXPECT_TRUE(circuit.gates().empty());
      continue;
    }
    // Fixed composites take no parameters.
    EXPECT_EQ(arity->parameters, 0u);
    const std::vector<uint64_t> qubits = FirstQubits(arity->qubits);
    ASSERT_NE(AppendGate(circuit, kind, qubits, {}), nullptr);
    ASSERT_EQ(circuit.gates().size(), 1u);
    EXPECT_EQ(CompositeKindOf(*circuit.gates()[0]), kind);
    EXPECT_EQ(circuit.gates()[0]->qubits, qubits);
    EXPECT_TRUE(HoldsFixedBody(*circuit.gates()[0]));
  }
}

TEST(AppendGateTest, OtherCountsAppendNothing) {
  struct Case {
    GateId gate;
    std::vector<uint64_t> qubits;
    std::vector<double> parameters;
  };
  // In each case the qubit or the parameter count differs from what the gate's method takes, so no
  // method is called.
  const Case cases[] = {
      {GateId::kH, {0, 1}, {}},      {GateId::kH, {}, {}},         {GateId::kRX, {0}, {}},
      {GateId::kU, {0}, {1, 2}},     {GateId::kCX, {0}, {}},       {GateId::kCU, {0, 1}, {1, 2, 3}},
      {GateId::kCP, {0, 1}, {1, 2}}, {GateId::kReset, {0, 1}, {}},
  };
  for (const Case& c : cases) {
    QuantumCircuit circuit(3, 0);
    EXPECT_EQ(AppendGate(circuit, c.gate, c.qubits, c.parameters), nullptr)
        << GateNumber(c.gate);
    EXPECT_TRUE(circuit.gates().empty()) << GateNumber(c.gate);
  }
  QuantumCircuit circuit(3, 0);
  // CCX given only two qubits.
  EXPECT_EQ(AppendGate(circuit, CompositeKind::kCcx, {0, 1}, {}), nullptr);
  EXPECT_TRUE(circuit.gates().empty());
}

TEST(AppendGateTest, MethodChecksStillApply) {
  QuantumCircuit circuit(2, 0);
  // The counts match, so each call reaches its method, whose own checks throw: equal qubits for
  // CX, a repeated qubit for CCX, and qubit 5 on a two-qubit circuit for reset.
  EXPECT_THROW(AppendGate(circuit, GateId::kCX, {1, 1}, {}), RunTimeError);
  EXPECT_THROW(AppendGate(circuit, CompositeKind::kCcx, {0, 1, 0}, {}), RunTimeError);
  EXPECT_THROW(AppendGate(circuit, GateId::kReset, {5}, {}), RunTimeError);
  // None of the throwing calls left a record.
  EXPECT_TRUE(circuit.gates().empty());
}

}  // namespace

}  // namespace taviron
