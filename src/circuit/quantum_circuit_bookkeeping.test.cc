/*
 * Tests for the circuit bookkeeping: how size counts records, what clear keeps and empties, and
 * how records kept by gate handles behave once the circuit lets them go. Further tests check the
 * lookups from a global index to a (local index, register name) pair and from a register name to a
 * first index or size. They also cover the refusals: thrown RunTimeError messages and -1 returns.
 * Several cases reach past the public gate methods by pushing records straight into
 * mutable_gates() to build composites and spare barriers.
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

TEST(CircuitBookkeepingTest, SizeSkipsBarriersOnly) {
  QuantumCircuit circuit(3);
  EXPECT_EQ(circuit.size(), 0);
  circuit.h(0);
  circuit.barrier();
  circuit.cx(0, 1);
  circuit.measure(0, 0);
  circuit.reset(2);
  // Of the five calls, h, cx, measure and reset count and the barrier is skipped, giving 4.
  EXPECT_EQ(circuit.size(), 4);
  // A composite counts once whatever its body holds; id 42 is a barrier too.
  auto composite = std::make_shared<GateRecord>();
  composite->gate_type = GateId::kComposite;
  AppendH(circuit, 0, composite->body, "");
  AppendH(circuit, 1, composite->body, "");
  circuit.mutable_gates().push_back(composite);
  auto old_barrier = std::make_shared<GateRecord>();
  old_barrier->gate_type = GateId::kBarrierSpare;
  circuit.mutable_gates().push_back(old_barrier);
  // The composite raises the count from 4 to 5; neither its two body records nor the spare barrier
  // adds anything.
  EXPECT_EQ(circuit.size(), 5);
}

TEST(CircuitBookkeepingTest, ClearEmptiesTheListAndKeepsEverythingElse) {
  QuantumCircuit empty(2);
  empty.clear();
  EXPECT_TRUE(empty.gates().empty());

  QuantumCircuit circuit(3, 2, "kept");
  circuit.h(1);
  circuit.measure(1, 1, "m");
  circuit.set_shots(7);
  circuit.set_quiet(false);
  circuit.clear();
  EXPECT_EQ(circuit.size(), 0);
  EXPECT_TRUE(circuit.gates().empty());
  EXPECT_EQ(circuit.total_qubits(), 3u);
  EXPECT_EQ(circuit.num_qubits(), 3u);
  EXPECT_EQ(circuit.num_clbits(), 2u);
  EXPECT_EQ(circuit.name(), "kept");
  EXPECT_EQ(circuit.shots(), 7);
  EXPECT_FALSE(circuit.quiet());
  // Only qubit 1 was touched, by h and measure, so only its flag is set, and clear leaves the
  // flags alone.
  EXPECT_EQ(circuit.active_qubits(), (std::vector<int64_t>{0, 1, 0}));
  EXPECT_EQ(circuit.quantum_registers().size(), 1u);

  // The active flags survive, so measure_active still finds qubit 1; later
  // gates append to the emptied list.
  EXPECT_EQ(circuit.measure_active()->records.size(), 1u);
  circuit.x(0);
  // The fresh list now holds the record measure_active added plus the x record.
  EXPECT_EQ(circuit.gates().size(), 2u);
}

TEST(CircuitBookkeepingTest, HandleOutlivesClearAndTheCircuit) {
  std::unique_ptr<HGate> handle;
  std::unique_ptr<MeasGate> measure;
  {
    auto circuit = std::make_unique<QuantumCircuit>(2);
    handle = circuit->h(0, "lbl");
    measure = circuit->measure(0, 1);
    handle->records[0]->params = {1.0};  // untouched by clear
    // The handles share ownership of their records with the list, so clear empties matrix, qubits,
    // label and clbits but keeps gate_type and params.
    circuit->clear();
    const GateRecord& record = *handle->records[0];
    EXPECT_EQ(record.matrix.size(), 0);
    EXPECT_TRUE(record.qubits.empty());
    EXPECT_EQ(record.label, "");
    EXPECT_EQ(record.gate_type, GateId::kH);
    EXPECT_EQ(record.params, std::vector<double>{1.0});
    EXPECT_TRUE(measure->records[0]->clbits.empty());

    // Conditioning a released record succeeds and reaches no circuit.
    handle->c_if_clbit(0, 1);
    EXPECT_TRUE(circuit->gates().empty());

    circuit->x(1);
    // The handle becomes a second owner of the x record, so the circuit's destructor will find it
    // held elsewhere.
    handle->records.push_back(circuit->gates()[0]);
  }
  // The circuit is gone; its destructor emptied the record the handle kept.
  EXPECT_EQ(handle->records[1].use_count(), 1);
  EXPECT_TRUE(handle->records[1]->qubits.empty());
  // The flag set by c_if_clbit on the released record is still there after both clear and
  // destruction.
  EXPECT_TRUE(handle->records[0]->conditioned);
  EXPECT_EQ(handle->label, "lbl");
}

struct Lookup {
  int64_t index;
  // Expected local index and register name for one global index; an empty name goes with a
  // refusal.
  int64_t local;      // -1: refused
  std::string name;
};

TEST(CircuitBookkeepingTest, FindQubitRegisterWalksQuantumThenAncilla) {
  QuantumRegister first(2, "first");
  QuantumRegister second(3, "second");
  AncillaRegister anc(1, "anc");
  QuantumCircuit circuit({&first, &second, &anc});
  // first covers 0-1, second covers 2-4 and anc covers 5. So index 4 is local 2 of second, and 6,
  // -1 and INT64_MIN fall outside every register.
  const std::vector<Lookup> cases = {
      {0, 0, "first"}, {1, 1, "first"}, {2, 0, "second"}, {4, 2, "second"},
      {5, 0, "anc"},   {6, -1, ""},     {-1, -1, ""},     {INT64_MIN, -1, ""},
  };
  for (const Lookup& c : cases) {
    SCOPED_TRACE(c.index);
    if (c.local < 0) {
      try {
        circuit.FindQubitRegister(c.index);
        ADD_FAILURE() << "found";
      } catch (const RunTimeError& e) {
        // The message ends with the index exactly as std::to_string prints it, minus sign
        // included.
        EXPECT_EQ(std::string(e.what()), "Invalid Qubit Index: " + std::to_string(c.index));
      }
    } else {
      EXPECT_EQ(circuit.FindQubitRegister(c.index), std::make_pair(c.local, c.name));
    }
  }
}

TEST(CircuitBookkeepingTest, FindClbitRegisterWalksClassicalRegisters) {
  QuantumRegister q(3, "q");
  ClassicalRegister a(1, "a");
  ClassicalRegister b(1, "b");
  QuantumCircuit circuit({&q, &a, &b});  // plus a complementary register of 1
  EXPECT_EQ(circuit.FindClbitRegister(0), std::make_pair(int64_t{0}, std::string("a")));
  EXPECT_EQ(circuit.FindClbitRegister(1), std::make_pair(int64_t{0}, std::string("b")));
  // Index 2 falls in the extra register the constructor adds, so the expected name is read back
  // from the circuit.
  EXPECT_EQ(circuit.FindClbitRegister(2).second, circuit.classical_registers()[2]->name);
  // 3 lies past the three one-bit registers at 0, 1 and 2, and -2 lies below the first.
  for (int64_t bad : {int64_t{3}, int64_t{-2}}) {
    try {
      circuit.FindClbitRegister(bad);
      ADD_FAILURE() << "found " << bad;
    } catch (const RunTimeError& e) {
      EXPECT_EQ(std::string(e.what()), "Invalid Classical Bit Index: " + std::to_string(bad));
    }
  }
}

TEST(CircuitBookkeepingTest, IndexAndSizeByRegisterName) {
  QuantumRegister data(2, "data");
  AncillaRegister anc(3, "anc");
  ClassicalRegister bits(5, "bits");
  QuantumCircuit circuit({&data, &anc, &bits});
  EXPECT_EQ(circuit.GetQubitIndex("data", 1), 1);
  EXPECT_EQ(circuit.GetQubitIndex("data", 7), 7);  // not bounded by the size
  // anc follows the two qubits of data, so its first index is 2.
  EXPECT_EQ(circuit.GetQubitIndex("anc", 0), 2);
  EXPECT_EQ(circuit.GetQubitIndex("bits", 0), -1);  // classical: not searched
  EXPECT_EQ(circuit.GetQubitIndex("Data", 0), -1);
  // 2 + (2^64 − 1) taken modulo 2^64 is 1.
  EXPECT_EQ(circuit.GetQubitIndex("anc", UINT64_MAX), 1);  // wraps, no overflow
  EXPECT_EQ(circuit.GetRegisterSize("data"), 2);
  EXPECT_EQ(circuit.GetRegisterSize("anc"), 3);
  // Only quantum and ancilla registers are searched, so a classical name gives -1 just like an
  // unknown one.
  EXPECT_EQ(circuit.GetRegisterSize("bits"), -1);
  EXPECT_EQ(circuit.GetRegisterSize(""), -1);
}

}  // namespace

}  // namespace taviron
