/*
 * Tests of the c_if checks that a circuit's gate handles make through its condition targets. Each
 * case conditions an H on qubit 0 of a fresh three-qubit circuit with registers c0 (2 bits) and
 * flags (1 bit). Bits 0 through 2 are accepted, and any higher index is refused with the index in
 * the message. A register is accepted only as the caller's object or the circuit's own copy, and
 * the recorded view always carries this circuit's placement. Other registers, look-alikes and
 * snapshots are refused before the record changes. A second test shows that handles of every kind
 * keep checking after their circuit is destroyed.
 */
#include "circuit/circuit_condition_targets.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "circuit/quantum_circuit.h"
#include "foundation/exceptions.h"

namespace taviron {

namespace {

// A circuit of three qubits and two classical registers, c0 of 2 bits
// and flags of 1 bit, built from the caller's registers as Python builds
// it; the register objects stay the caller's.
struct TwoRegisterCircuit {
  QuantumRegister q{3, "q"};
  ClassicalRegister c0{2, "c0"};
  ClassicalRegister flags{1, "flags"};
  // The registers are given as c0 then flags, so in this circuit c0 holds bits 0 and 1 and flags
  // holds bit 2.
  QuantumCircuit circuit{std::vector<RegisterArgument>{&q, &c0, &flags}};
};

struct ConditionCase {
  const char* what;
  std::function<void(Gate&, TwoRegisterCircuit&)> condition;
  const char* refusal;  // nullptr: accepted
};

TEST(CircuitConditionTargetsTest, RefusesBitsAndRegistersTheCircuitDoesNotHave) {
  const std::vector<ConditionCase> cases = {
      {"bit 0", [](Gate& g, TwoRegisterCircuit&) { g.c_if_clbit(0, 1); }, nullptr},
      {"last bit, in the second register",
       [](Gate& g, TwoRegisterCircuit&) { g.c_if_clbit(2, 1); }, nullptr},
      {"one past the last bit", [](Gate& g, TwoRegisterCircuit&) { g.c_if_clbit(3, 1); },
       "Invalid Classical Bit Index: 3"},
      {"bit 64", [](Gate& g, TwoRegisterCircuit&) { g.c_if_clbit(64, 1); },
       "Invalid Classical Bit Index: 64"},
      {"the largest index",
       [](Gate& g, TwoRegisterCircuit&) { g.c_if_clbit(UINT64_MAX, 0); },
       "Invalid Classical Bit Index: 18446744073709551615"},
      {"the caller's register object (the circuit keeps a copy)",
       [](Gate& g, TwoRegisterCircuit& t) { g.c_if(t.flags, 1); }, nullptr},
      {"the circuit's own register object",
       [](Gate& g, TwoRegisterCircuit& t) { g.c_if(*t.circuit.classical_registers()[0], 3); },
       nullptr},
      {"the caller's object, renumbered by another circuit since",
       [](Gate& g, TwoRegisterCircuit& t) {
         // The other circuit puts flags first and renumbers the caller's object to bit 0, yet c_if
         // still resolves it to this circuit's copy at bit 2.
         QuantumCircuit other(std::vector<RegisterArgument>{&t.q, &t.flags, &t.c0});
         ASSERT_EQ(t.flags.first_index, 0);
         g.c_if(t.flags, 1);
       },
       nullptr},
      {"a register of another name",
       [](Gate& g, TwoRegisterCircuit&) {
         ClassicalRegister other(1, "other");
         // Its first bit is set to 2, the place of flags, to show that placement alone does not
         // make a register the circuit's.
         other.first_index = 2;
         g.c_if(other, 1);
       },
       "Invalid Classical Register: other is not a classical register of the circuit"},
      {"a register equal to one of the circuit's, but not built into it",
       [](Gate& g, TwoRegisterCircuit&) {
         // It has the same name, size and place as flags, but it is refused because it is not an
         // object the circuit was built from.
         ClassicalRegister lookalike(1, "flags");
         lookalike.first_index = 2;
         g.c_if(lookalike, 1);
       },
       "Invalid Classical Register: flags is not a classical register of the circuit"},
      {"a snapshot of one of the circuit's registers",
       [](Gate& g, TwoRegisterCircuit& t) { g.c_if(ConditionRegisterSnapshot(t.flags), 1); },
       "Invalid Classical Register: flags is not a classical register of the circuit"},
  };
  for (const ConditionCase& c : cases) {
    TwoRegisterCircuit t;
    auto handle = t.circuit.h(0);
    if (c.refusal == nullptr) {
      EXPECT_NO_THROW(c.condition(*handle, t)) << c.what;
      const GateRecord& record = *handle->records[0];
      EXPECT_TRUE(record.conditioned) << c.what;
      // A condition on a single bit has no register view to check.
      if (!record.condition_on_clbit) {
        // The register's place in this circuit: c0 at bit 0, flags at bit 2.
        const ConditionRegisterView& named = *record.condition_register;
        const bool flags = named.RegisterName() == "flags";
        EXPECT_EQ(named.FirstBitIndex(), flags ? 2 : 0) << c.what;
        EXPECT_EQ(named.BitCount(), flags ? 1 : 2) << c.what;
      }
      continue;
    }
    try {
      c.condition(*handle, t);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const RunTimeError& error) {
      EXPECT_STREQ(error.what(), c.refusal) << c.what;
    }
    // Refused before anything changed.
    EXPECT_FALSE(handle->records[0]->conditioned) << c.what;
  }
}

TEST(CircuitConditionTargetsTest, EveryKindOfHandleChecksAndOutlivesItsCircuit) {
  auto circuit = std::make_unique<QuantumCircuit>(3, 2);
  std::vector<std::unique_ptr<Gate>> handles;
  handles.push_back(circuit->x(0));
  handles.push_back(circuit->h_list({0, 1}));
  handles.push_back(circuit->cx(0, 1));
  handles.push_back(circuit->ccx(0, 1, 2));
  handles.push_back(circuit->mcx({0, 1}, 2));
  handles.push_back(circuit->measure(0, 0));
  handles.push_back(circuit->reset_list({0, 1}));
  handles.push_back(circuit->measure_active());  // may hold no record: still checked
  // The circuit is destroyed; the handles still check against the register copies they share.
  circuit.reset();
  // The count constructor's classical register has a bit for every qubit.
  for (const auto& handle : handles) {
    EXPECT_THROW(handle->c_if_clbit(3, 1), RunTimeError);
    EXPECT_NO_THROW(handle->c_if_clbit(2, 1));
  }
  // A handle made on its own belongs to no circuit and holds no record.
  XGate lone;
  // With no targets to check against, even index 64 is accepted.
  EXPECT_NO_THROW(lone.c_if_clbit(64, 1));
}

}  // namespace

}  // namespace taviron
