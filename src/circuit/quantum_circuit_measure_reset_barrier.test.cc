/*
 * Tests measurement, reset and barrier: the index checks on the qubit and the classical bit, the
 * list forms that append one record per item, the label reaching both handle and records, and that
 * none of these operations sets an active flag. MeasuredPairs and QubitsOf check each record's
 * shape while they collect its operands, so a malformed record fails the test where it is read.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "circuit/append_core.h"
#include "circuit/quantum_circuit.h"
#include "foundation/exceptions.h"
#include "foundation/testing/gate_id_printer.h"

namespace taviron {

namespace {

using Pairs = std::vector<std::pair<uint64_t, uint64_t>>;

// (qubit, classical bit) of every measure record, in order.
Pairs MeasuredPairs(const GateRecordList& records) {
  Pairs pairs;
  for (const GateRecordPtr& record : records) {
    EXPECT_EQ(record->gate_type, GateId::kMeasure);
    EXPECT_EQ(record->qubits.size(), 1u);
    EXPECT_EQ(record->clbits.size(), 1u);
    EXPECT_EQ(record->matrix.size(), 0);
    EXPECT_TRUE(record->params.empty());
    pairs.emplace_back(record->qubits.at(0), record->clbits.at(0));
  }
  return pairs;
}

// The qubit of every record of the given type, in order.
std::vector<uint64_t> QubitsOf(const GateRecordList& records, GateId gate_type) {
  std::vector<uint64_t> qubits;
  for (const GateRecordPtr& record : records) {
    EXPECT_EQ(record->gate_type, gate_type);
    EXPECT_TRUE(record->clbits.empty());
    qubits.push_back(record->qubits.at(0));
  }
  return qubits;
}

TEST(MeasureTest, ClassicalBitIsBoundedByTheQubitCount) {
  // The circuit has 1 classical slot, yet measure(2, 2) is accepted, because the classical bit is
  // checked against the qubit count of 3.
  QuantumCircuit circuit(3, 1);
  std::unique_ptr<MeasGate> handle = circuit.measure(2, 2, "m");
  EXPECT_EQ(MeasuredPairs(circuit.gates()), (Pairs{{2, 2}}));
  EXPECT_EQ(handle->records, circuit.gates());
  EXPECT_EQ(handle->label, "m");
  EXPECT_EQ(circuit.gates()[0]->label, "m");

  // Index 3 is refused in either position, since it equals the qubit count.
  for (const auto& bad : Pairs{{3, 0}, {0, 3}, {UINT64_MAX, 0}}) {
    try {
      circuit.measure(bad.first, bad.second);
      ADD_FAILURE() << "accepted " << bad.first << ", " << bad.second;
    } catch (const RunTimeError& e) {
      EXPECT_STREQ(e.what(), "Invalid Parameter passed to the gate instruction.");
    }
  }
  // The refused calls appended nothing.
  EXPECT_EQ(circuit.gates().size(), 1u);

  circuit.measure_qubit(1);
  EXPECT_EQ(MeasuredPairs(circuit.gates()), (Pairs{{2, 2}, {1, 1}}));
  EXPECT_THROW(circuit.measure_qubit(3), RunTimeError);
  // Measuring does not set an active flag.
  EXPECT_EQ(circuit.active_qubits(), std::vector<int64_t>(3, 0));
}

TEST(MeasureTest, MeasureAllMeasuresEveryQubitIntoItsOwnBit) {
  QuantumRegister q(2, "");
  AncillaRegister a(1, "");
  // The quantum register and the ancilla register together give three qubits, and measure_all
  // includes the ancilla.
  QuantumCircuit circuit({&q, &a});
  std::unique_ptr<MeasGate> handle = circuit.measure_all("all");
  EXPECT_EQ(MeasuredPairs(circuit.gates()), (Pairs{{0, 0}, {1, 1}, {2, 2}}));
  EXPECT_EQ(handle->records, circuit.gates());
  for (const GateRecordPtr& record : circuit.gates()) {
    EXPECT_EQ(record->label, "all");
    // The count is 2, so no other holder keeps a copy of the record.
    EXPECT_EQ(record.use_count(), 2);  // the circuit and the one handle
  }
}

TEST(MeasureTest, MeasureActiveFollowsTheActiveFlags) {
  QuantumCircuit circuit(4);
  // When no qubit is active yet, measure_active returns a handle with no records and appends
  // nothing.
  std::unique_ptr<MeasGate> none = circuit.measure_active();
  EXPECT_TRUE(none->records.empty());
  EXPECT_TRUE(circuit.gates().empty());

  circuit.h(0);
  circuit.cx(0, 2);
  GateRecordList body;  // a record inside a composite body counts too
  AppendX(circuit, 3, body, "");
  const size_t before = circuit.gates().size();
  std::unique_ptr<MeasGate> first = circuit.measure_active();
  GateRecordList appended(circuit.gates().begin() + before, circuit.gates().end());
  EXPECT_EQ(MeasuredPairs(appended), (Pairs{{0, 0}, {2, 2}, {3, 3}}));
  EXPECT_EQ(first->records, appended);

  // Measurements set no flag, so a second call measures the same qubits.
  std::unique_ptr<MeasGate> second = circuit.measure_active();
  EXPECT_EQ(second->records.size(), 3u);
  // Qubit 1 is never used by a gate, so it is the only flag still at 0 and the only qubit left
  // unmeasured.
  EXPECT_EQ(circuit.active_qubits(), (std::vector<int64_t>{1, 0, 1, 1}));
}

TEST(ResetTest, AppendsOneRecordPerQubitWithTheLabel) {
  QuantumCircuit circuit(3);
  std::unique_ptr<ResetGate> one = circuit.reset(1, "r");
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->label, "r");
  EXPECT_EQ(one->records, circuit.gates());

  // Repeated items are allowed. Each item becomes its own record, in list order.
  std::unique_ptr<ResetGate> list = circuit.reset_list({0, 2, 0}, "rl");
  EXPECT_EQ(QubitsOf(circuit.gates(), GateId::kReset), (std::vector<uint64_t>{1, 0, 2, 0}));
  EXPECT_EQ(list->records, GateRecordList(circuit.gates().begin() + 1, circuit.gates().end()));
  EXPECT_EQ(list->label, "rl");
  for (const GateRecordPtr& record : list->records) {
    EXPECT_EQ(record->label, "rl");
    EXPECT_EQ(record.use_count(), 2);  // no inner handle is left holding it
  }
  // An empty list still returns a handle, just one with no records.
  EXPECT_TRUE(circuit.reset_list({}, "")->records.empty());
  EXPECT_EQ(circuit.active_qubits(), std::vector<int64_t>(3, 0));
}

TEST(BarrierTest, ListFormAppendsOneRecordPerItemInOrder) {
  QuantumCircuit circuit(4);
  EXPECT_EQ(circuit.barrier_list({1, 3}, "b"), 0);
  EXPECT_EQ(circuit.barrier_list({2, 2}, "b"), 0);
  // The list form returns 0 once anything is appended, including a duplicate pair, and returns the
  // sentinel only for an empty list.
  EXPECT_EQ(circuit.barrier_list({}, "b"), QuantumCircuit::BarrierNothingAppended);
  EXPECT_EQ(QubitsOf(circuit.gates(), GateId::kBarrier), (std::vector<uint64_t>{1, 3, 2, 2}));
  for (const GateRecordPtr& record : circuit.gates()) EXPECT_EQ(record->label, "b");
  EXPECT_EQ(circuit.active_qubits(), std::vector<int64_t>(4, 0));
}

// A qubit the circuit does not have, wherever it stands in the list, is
// refused as every gate method refuses it, before any record is appended.
TEST(ResetAndBarrierTest, RefuseAQubitTheCircuitDoesNotHaveBeforeAppending) {
  // Negative items, read as unsigned, become huge indices and are refused. In {3, 2, 1, 0, 4} the
  // last item is bad, so the whole list is checked before the valid items ahead of it are
  // appended.
  const std::vector<std::vector<int64_t>> lists = {
      {4}, {0, 4}, {1, 7, 2}, {-1}, {0, -1}, {INT64_MIN}, {INT64_MAX}, {3, 2, 1, 0, 4}};
  for (const std::vector<int64_t>& items : lists) {
    QuantumCircuit circuit(4);
    circuit.reset(0);
    // The earlier reset record shows that a refusal leaves existing records in place, not merely
    // an empty list.
    const GateRecordList before = circuit.gates();
    EXPECT_THROW(circuit.reset_list(items, "r"), RunTimeError) << ::testing::PrintToString(items);
    EXPECT_THROW(circuit.barrier_list(items, "b"), RunTimeError) << ::testing::PrintToString(items);
    EXPECT_EQ(circuit.gates(), before);
  }
  QuantumCircuit circuit(4);
  for (uint64_t qubit : {uint64_t{4}, uint64_t{5}, UINT64_MAX}) {
    try {
      circuit.reset(qubit);
      ADD_FAILURE() << "reset(" << qubit << ") accepted";
    } catch (const RunTimeError& error) {
      EXPECT_STREQ(error.what(), "Invalid Parameter passed to the gate instruction.");
    }
  }
  EXPECT_TRUE(circuit.gates().empty());
}

TEST(BarrierTest, FullFormCoversEveryQubit) {
  QuantumCircuit circuit(4);
  EXPECT_EQ(circuit.barrier(), 0);
  EXPECT_EQ(QubitsOf(circuit.gates(), GateId::kBarrier), (std::vector<uint64_t>{0, 1, 2, 3}));
  // The sentinel is nonzero, so it cannot be confused with the success status 0.
  EXPECT_EQ(QuantumCircuit::BarrierNothingAppended, static_cast<int32_t>(0x80000014u));
}

}  // namespace

}  // namespace taviron
