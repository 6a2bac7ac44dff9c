#include "circuit/own_register.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "circuit/quantum_circuit.h"
#include "foundation/exceptions.h"

namespace taviron {

namespace {

// The caller's register objects: quantum q (1 qubit) and s (2), ancilla a
// (1), classical flags (1 bit) and c (2). A circuit built from them in this
// order puts s at qubits 1-2, a at qubit 3, flags at bit 0 and c at bits 1-2.
struct CallerRegisters {
  std::shared_ptr<QuantumRegister> q = std::make_shared<QuantumRegister>(1, "q");
  std::shared_ptr<QuantumRegister> s = std::make_shared<QuantumRegister>(2, "s");
  std::shared_ptr<AncillaRegister> a = std::make_shared<AncillaRegister>(1, "a");
  std::shared_ptr<ClassicalRegister> flags = std::make_shared<ClassicalRegister>(1, "flags");
  std::shared_ptr<ClassicalRegister> c = std::make_shared<ClassicalRegister>(2, "c");
};

struct ConstructorCase {
  const char* what;
  std::function<std::unique_ptr<QuantumCircuit>(CallerRegisters&)> build;
};

std::vector<ConstructorCase> Constructors() {
  return {
      {"register constructor",
       [](CallerRegisters& r) {
         return std::make_unique<QuantumCircuit>(std::vector<RegisterArgument>{
             r.q.get(), r.s.get(), r.a.get(), r.flags.get(), r.c.get()});
       }},
      {"vector constructor",
       [](CallerRegisters& r) {
         std::vector<std::shared_ptr<ClassicalRegister>> classical = {r.flags, r.c};
         return std::make_unique<QuantumCircuit>(
             std::vector<std::shared_ptr<QuantumRegister>>{r.q, r.s},
             std::vector<std::shared_ptr<AncillaRegister>>{r.a}, classical, "", 0.0);
       }},
  };
}

std::vector<uint64_t> QubitsOf(const Gate& handle) {
  std::vector<uint64_t> qubits;
  for (const GateRecordPtr& record : handle.records) qubits.push_back(record->qubits.at(0));
  return qubits;
}

void ExpectNamesBits(const GateRecord& record, const std::string& name, int64_t first,
                     int64_t count) {
  ASSERT_TRUE(record.conditioned);
  ASSERT_FALSE(record.condition_on_clbit);
  ASSERT_NE(record.condition_register, nullptr);
  EXPECT_EQ(record.condition_register->RegisterName(), name);
  EXPECT_EQ(record.condition_register->FirstBitIndex(), first);
  EXPECT_EQ(record.condition_register->BitCount(), count);
}

TEST(OwnRegisterTest, ACircuitKeepsItsPlacesWhenAnotherIsBuiltFromTheSameObjects) {
  for (const ConstructorCase& make : Constructors()) {
    SCOPED_TRACE(make.what);
    CallerRegisters r;
    std::unique_ptr<QuantumCircuit> circuit = make.build(r);
    auto conditioned = circuit->x(0);
    conditioned->c_if(*r.c, 2);
    ExpectNamesBits(*conditioned->records[0], "c", 1, 2);

    // Another circuit, built from the same objects in another order,
    // renumbers every one of them.
    {
      std::vector<std::shared_ptr<ClassicalRegister>> other_classical = {r.c, r.flags};
      QuantumCircuit other({r.s, r.q}, {r.a}, other_classical, "", 0.0);
    }
    ASSERT_EQ(r.s->first_index, 0);
    ASSERT_EQ(r.a->first_index, 3);
    ASSERT_EQ(r.c->first_index, 0);
    ASSERT_EQ(r.flags->first_index, 2);

    // The first circuit still reads each object at its own place.
    EXPECT_EQ(circuit->OwnRegister(*r.s).first_index, 1);
    EXPECT_EQ(circuit->OwnRegister(*r.a).first_index, 3);
    EXPECT_EQ(circuit->OwnRegister(*r.c).first_index, 1);
    EXPECT_EQ(circuit->OwnRegister(*r.flags).first_index, 0);
    EXPECT_EQ(QubitsOf(*circuit->x_register(*r.s)), (std::vector<uint64_t>{1, 2}));
    EXPECT_EQ(circuit->FindClbitRegister(1), (std::pair<int64_t, std::string>{0, "c"}));
    ExpectNamesBits(*conditioned->records[0], "c", 1, 2);
    auto later = circuit->h(0);
    later->c_if(*r.c, 1);
    ExpectNamesBits(*later->records[0], "c", 1, 2);

    // Releasing the objects changes nothing either: the circuit holds none.
    const std::weak_ptr<ClassicalRegister> watch = r.c;
    r = CallerRegisters();
    EXPECT_TRUE(watch.expired());
    ExpectNamesBits(*conditioned->records[0], "c", 1, 2);
    ExpectNamesBits(*later->records[0], "c", 1, 2);
  }
}

TEST(OwnRegisterTest, AnObjectGivenTwiceStandsForItsLaterCopy) {
  QuantumRegister twice(2, "");
  QuantumCircuit circuit(std::vector<RegisterArgument>{&twice, &twice});
  ASSERT_EQ(circuit.quantum_registers().size(), 2u);
  // The object shows its second copy after the write-back, and so reads the
  // circuit.
  EXPECT_EQ(twice.first_index, 2);
  EXPECT_EQ(&circuit.OwnRegister(twice), circuit.quantum_registers()[1].get());
  EXPECT_EQ(QubitsOf(*circuit.h_register(twice)), (std::vector<uint64_t>{2, 3}));
}

TEST(OwnRegisterTest, RegistersTheCircuitWasNotBuiltFromAreRefusedByKind) {
  QuantumRegister q(2, "q");
  AncillaRegister a(1, "");
  ClassicalRegister c(2, "c");
  QuantumCircuit circuit(std::vector<RegisterArgument>{&q, &a, &c});
  // Equal copies made apart from the circuit are other registers.
  QuantumRegister lookalike(2, "q");
  lookalike.first_index = 0;
  AncillaRegister unnamed(1, "");
  ClassicalRegister bits(2, "bits");
  const std::vector<std::pair<std::function<void()>, const char*>> refusals = {
      {[&] { circuit.OwnRegister(lookalike); },
       "Invalid Quantum Register: q is not a quantum register of the circuit"},
      {[&] { circuit.OwnRegister(unnamed); },
       "Invalid Ancilla Register: an unnamed register is not an ancilla register of the circuit"},
      {[&] { circuit.OwnRegister(bits); },
       "Invalid Classical Register: bits is not a classical register of the circuit"},
  };
  for (const auto& [call, message] : refusals) {
    try {
      call();
      ADD_FAILURE() << message << ": accepted";
    } catch (const RunTimeError& error) {
      EXPECT_STREQ(error.what(), message);
    }
  }
  // A circuit made by the count constructor was built from no caller's
  // register at all.
  QuantumCircuit counted(2);
  EXPECT_THROW(counted.OwnRegister(q), RunTimeError);
}

}  // namespace

}  // namespace taviron
