/*
 * Tests of AllOrNothingWhenMemoryRunsOut on a four-qubit circuit holding one H on qubit 0. A
 * bad_alloc thrown after two appends is rethrown, with the list and the active marks back to that
 * single record. A RunTimeError from h_list keeps the records appended before the bad qubit. A
 * call that returns passes its value through and keeps what it appended.
 */
#include "circuit/append_transaction.h"

#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "circuit/quantum_circuit.h"
#include "foundation/exceptions.h"

namespace taviron {
namespace {

// A circuit with one record, on qubit 0.
std::unique_ptr<QuantumCircuit> OneGate() {
  auto circuit = std::make_unique<QuantumCircuit>(4, 4);
  circuit->h(0);
  return circuit;
}

TEST(AllOrNothingWhenMemoryRunsOutTest, ACallThatRunsOutOfMemoryLeavesTheCircuitAsItWas) {
  const std::unique_ptr<QuantumCircuit> made = OneGate();
  QuantumCircuit& circuit = *made;
  const std::vector<int64_t> active = circuit.active_qubits();
  const GateRecordPtr first = circuit.gates().front();
  EXPECT_THROW(AllOrNothingWhenMemoryRunsOut(circuit,
                                             [&] {
                                               circuit.cx(2, 3);
                                               circuit.mcx({0, 1, 2}, 3);
                                               throw std::bad_alloc();
                                             }),
               std::bad_alloc);
  ASSERT_EQ(circuit.gates().size(), 1u);
  // The same pointer: the first record is kept, not rebuilt.
  EXPECT_EQ(circuit.gates().front(), first);
  EXPECT_EQ(circuit.active_qubits(), active);
  // The circuit takes calls as before.
  circuit.cx(2, 3);
  EXPECT_EQ(circuit.gates().size(), 2u);
}

TEST(AllOrNothingWhenMemoryRunsOutTest, AnyOtherFailureKeepsWhatTheCallAppendedBeforeIt) {
  // A list form stopped at a bad qubit keeps the records of the qubits
  // before it.
  const std::unique_ptr<QuantumCircuit> made = OneGate();
  QuantumCircuit& circuit = *made;
  EXPECT_THROW(AllOrNothingWhenMemoryRunsOut(circuit, [&] { return circuit.h_list({1, 2, 9}); }),
               RunTimeError);
  // The earlier H plus the H on qubits 1 and 2 makes 3; qubit 9 is out of range on four qubits and
  // adds nothing.
  EXPECT_EQ(circuit.gates().size(), 3u);
}

TEST(AllOrNothingWhenMemoryRunsOutTest, ACallThatReturnsKeepsWhatItAppended) {
  const std::unique_ptr<QuantumCircuit> made = OneGate();
  QuantumCircuit& circuit = *made;
  // Barrier returns 0 and adds one record per qubit: 1 + 4 = 5.
  EXPECT_EQ(AllOrNothingWhenMemoryRunsOut(circuit, [&] { return circuit.barrier(); }), 0);
  EXPECT_EQ(circuit.gates().size(), 1u + circuit.total_qubits());
}

}  // namespace
}  // namespace taviron
