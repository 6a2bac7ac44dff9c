/*
 * Tests WriteQasm, which turns a QuantumCircuit into OpenQASM 2.0 text given the list of qelib1
 * gate names. The output has a fixed header, a register section, an optional custom-definition
 * section and the instructions. Circuit builds the registers q, an optional anc and c, and Write
 * always passes MakeQelibGateNames. The tests pin down exact text, the renaming of labels and
 * registers to valid names that are still free, the definitions of gates outside the include, and
 * the refusals. Several tests read the text back with qasm2 and require that writing it again
 * gives the same text.
 */
#include "qasm/qasm_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "circuit/quantum_circuit.h"
#include "foundation/exceptions.h"
#include "foundation/testing/gate_id_printer.h"
#include "qasm/qasm_reader.h"
#include "qasm/qelib_gate_names.h"
#include "qasm/testing/qasm_text_rules.h"

namespace taviron {

namespace {

// Angles built from kPi are expected to print symbolically, for example kPi / 2 as "pi/2" and kPi
// as "pi".
constexpr double kPi = 3.141592653589793;

// Every written text starts with these two lines, so whole-text comparisons prepend kHeader.
const char kHeader[] =
    "OPENQASM 2.0;\n"
    "include \"qelib1.inc\";\n";

// A circuit of quantum register "q" and classical register "c" of the
// given sizes, with an ancilla register "anc" when ancillas is not 0.
std::unique_ptr<QuantumCircuit> Circuit(int32_t qubits, int32_t clbits,
                                        int32_t ancillas = 0) {
  QuantumRegister q(qubits, "q");
  ClassicalRegister c(clbits, "c");
  AncillaRegister anc(ancillas, "anc");
  // The registers are passed in the order q, anc, c, so the ancilla qubits take the global indices
  // right after those of q.
  std::vector<RegisterArgument> args = {&q};
  // anc is passed only when ancillas is not 0; otherwise the circuit has no ancilla register and
  // the text has no "qreg anc" line.
  if (ancillas != 0) args.push_back(&anc);
  args.push_back(&c);
  return std::make_unique<QuantumCircuit>(args);
}

std::string Write(const QuantumCircuit& circuit) {
  return WriteQasm(MakeQelibGateNames(), circuit);
}

// The exact order of the standard composite names is part of what is checked.
TEST(QasmWriterTest, StandardNamesInOrder) {
  EXPECT_EQ(MakeQelibGateNames(),
            (std::vector<std::string>{"ccx", "cswap", "crx", "cry", "crz",
                                      "cu1", "cp", "cu3", "csx", "cu", "rxx",
                                      "rzz", "rccx", "rc3x", "c3x", "c3sqrtx",
                                      "c4x"}));
}

// One circuit covers plain, parameterised, two-qubit, composite, conditioned, barrier, reset and
// measure records. Writing it twice must give the same text.
TEST(QasmWriterTest, EveryFamilyOfRecords) {
  auto qc = Circuit(2, 2);
  qc->h(0);
  qc->rx(kPi / 2, 1);
  qc->cx(0, 1);
  qc->gms(0.5, {0, 1});
  // A condition on the whole register is written as "if (c == 1)".
  qc->x(1)->c_if(*qc->classical_registers()[0], 1);
  // c_if_clbit takes the bit and then the value; it is written with two spaces before "==", as "if
  // (c[1]  == 0)".
  qc->z(0)->c_if_clbit(1, 0);
  // A barrier with no arguments is written as one barrier line per qubit.
  qc->barrier();
  qc->reset(1);
  qc->measure(0, 0);
  qc->measure(1, 1);
  const std::string expected = std::string(kHeader) +
                               "\n// Register definitions\n"
                               "qreg q[2];\n"
                               "creg c[2];\n"
                               "\n// Custom gate definitions\n"
                               "gate gms (p_a) q_a, q_b {\n"
                               "  rxx(0.5) q_a, q_b;\n"
                               "}\n"
                               "\n// Instructions\n"
                               "h q[0];\n"
                               "rx(pi/2) q[1];\n"
                               "cx q[0], q[1];\n"
                               "gms(0.5) q[0], q[1];\n"
                               "if (c == 1) x q[1];\n"
                               "if (c[1]  == 0) z q[0];\n"
                               "barrier q[0];\n"
                               "barrier q[1];\n"
                               "reset q[1];\n"
                               "measure q[0] -> c[0];\n"
                               "measure q[1] -> c[1];\n";
  EXPECT_EQ(Write(*qc), expected);
  EXPECT_EQ(Write(*qc), expected);  // writing changes nothing
}

// A circuit with no gates writes no custom-definition section, but it still writes the
// instructions heading. The ancilla register is listed between q and c.
TEST(QasmWriterTest, EmptyCircuitWithAncillaRegister) {
  auto qc = Circuit(2, 3, 1);
  EXPECT_EQ(Write(*qc), std::string(kHeader) +
                            "\n// Register definitions\n"
                            "qreg q[2];\n"
                            "qreg anc[1];\n"
                            "creg c[3];\n"
                            "\n// Instructions\n");
}

TEST(QasmWriterTest, AncillaQubitNamedByRegisterAndByIndex) {
  auto qc = Circuit(2, 3, 1);
  // With two qubits in q, qubit 2 is the first ancilla, so the call names it anc[0]. The
  // definition uses argument names q_a, q_b, q_c.
  qc->ccz(0, 1, 2);
  const std::string text = Write(*qc);
  EXPECT_NE(text.find("gate ccz q_a, q_b, q_c {\n  h q_c;\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\nccz q[0], q[1], anc[0];\n"), std::string::npos)
      << text;
}

// Composites whose names appear in the standard list are called by name and get no gate
// definition.
TEST(QasmWriterTest, StandardCompositesGetNoDefinition) {
  auto qc = Circuit(5, 5);
  qc->ccx(0, 1, 2);
  qc->rccx(0, 1, 2);
  qc->cswap(0, 1, 2);
  qc->rc3x(0, 1, 2, 3);
  qc->c3x(0, 1, 2, 3);
  qc->c3sqrtx(0, 1, 2, 3);
  qc->c4x(0, 1, 2, 3, 4);
  EXPECT_EQ(Write(*qc), std::string(kHeader) +
                            "\n// Register definitions\n"
                            "qreg q[5];\n"
                            "creg c[5];\n"
                            "\n// Instructions\n"
                            "ccx q[0], q[1], q[2];\n"
                            "rccx q[0], q[1], q[2];\n"
                            "cswap q[0], q[1], q[2];\n"
                            "rc3x q[0], q[1], q[2], q[3];\n"
                            "c3x q[0], q[1], q[2], q[3];\n"
                            "c3sqrtx q[0], q[1], q[2], q[3];\n"
                            "c4x q[0], q[1], q[2], q[3], q[4];\n");
}

// Definitions are shared only when both label and body match. Another angle gets a suffixed name,
// and the same body on other qubits reuses the first definition.
TEST(QasmWriterTest, CompositesThatDifferGetDefinitionsOfTheirOwn) {
  auto qc = Circuit(3, 3);
  qc->mcp(kPi / 4, {0}, 1);
  qc->mcp(kPi / 2, {1}, 2);  // same name, other angle: a definition of its own
  qc->mcp(kPi / 4, {1}, 2);  // same body on other qubits: shares the first
  qc->ccx(0, 1, 2, "tof");
  // The lower-case form "tof" is already used by the previous gate, so this one becomes tof_1.
  qc->ccx(0, 1, 2, "TOF");  // no valid name; its lower-case form is taken
  qc->mcrx(kPi, {0, 1}, 2);
  const std::string text = Write(*qc);
  // Parameters are named in the header; the body holds the values.
  EXPECT_NE(text.find("gate mcphase (p_a) q_a, q_b {\n  cp(pi/4) q_a, q_b;\n}\n"),
            std::string::npos) << text;
  EXPECT_NE(text.find("gate mcphase_1 (p_a) q_a, q_b {\n  cp(pi/2) q_a, q_b;\n}\n"),
            std::string::npos) << text;
  EXPECT_NE(text.find("gate tof q_a, q_b, q_c {\n  h q_c;\n"), std::string::npos) << text;
  EXPECT_NE(text.find("gate tof_1 q_a, q_b, q_c {\n  h q_c;\n"), std::string::npos) << text;
  // The renamed Toffoli's definition holds its fifteen body records.
  const size_t tof = text.find("gate tof ");
  const std::string tof_definition = text.substr(tof, text.find("}\n", tof) - tof);
  // The definition text runs up to but not including "}\n", so it holds one header line plus
  // fifteen body lines, which makes 16 line feeds.
  EXPECT_EQ(std::count(tof_definition.begin(), tof_definition.end(), '\n'), 1 + 15)
      << tof_definition;
  EXPECT_NE(text.find("gate mcrx (p_a) q_a, q_b, q_c {\n"), std::string::npos) << text;
  // A cu leaf inside a body writes its four parameters without blanks.
  EXPECT_NE(text.find("  cu(pi/2,-pi/2,pi/2,0) q_"), std::string::npos) << text;
  // Everything from the instructions heading to the end of the text.
  const std::string instructions = text.substr(text.find("// Instructions"));
  EXPECT_EQ(instructions,
            "// Instructions\n"
            "mcphase(pi/4) q[0], q[1];\n"
            "mcphase_1(pi/2) q[1], q[2];\n"
            "mcphase(pi/4) q[1], q[2];\n"
            "tof q[0], q[1], q[2];\n"
            "tof_1 q[0], q[1], q[2];\n"
            "mcrx(pi) q[0], q[1], q[2];\n");
}

// Labels that collide with a reader keyword, a reader word or a register name get "_1". Spaces
// become underscores, a leading digit or underscore gets a "g" prefix, and a free valid name is
// kept.
TEST(QasmWriterTest, CompositeLabelsBecomeFreeValidNames) {
  struct Case {
    std::string label;
    std::string name;
  };
  const Case cases[] = {
      {"h", "h_1"},            // a gate keyword of the reader
      {"pi", "pi_1"},          // another word of the reader
      {"q", "q_1"},            // the register's name
      {"ccz", "ccz"},          // not standard: kept
      {"two words", "two_words"},
      {"3way", "g3way"},
      {"_hidden", "g_hidden"},
  };
  for (const Case& c : cases) {
    auto qc = Circuit(2, 2);
    // The inner circuit is named by the label; composing it with the final argument true gives one
    // composite record that the writer names from that label.
    QuantumCircuit inner(2, 0, c.label, 0.0);
    inner.h(0);
    qc->compose(inner, {}, {}, false, true);
    const std::string text = Write(*qc);
    EXPECT_NE(text.find("gate " + c.name + " q_a, q_b {\n  h q_a;\n}\n"), std::string::npos)
        << c.label << "\n" << text;
    EXPECT_NE(text.find("\n" + c.name + " q[0], q[1];\n"), std::string::npos) << text;
  }
}

// A composite labelled `label` on qubits 0 and 1 of `qc`, holding one h.
void ComposeNamed(QuantumCircuit& qc, const std::string& label) {
  // The composite spans every qubit of qc, so its call lists all of them, as in "ccx_1 q[0], q[1],
  // q[2]" for a three-qubit circuit.
  QuantumCircuit inner(qc.total_qubits(), 0, label, 0.0);
  inner.h(0);
  qc.compose(inner, {}, {}, false, true);
}

// The text as the reader takes it, written again.
std::string Rewritten(const std::string& text) { return Write(*qasm2().loads(text)); }

TEST(QasmWriterTest, EveryNameFollowsOpenQasm) {
  // Labels that are no valid OpenQASM name, a built-in gate of the
  // language, or a gate the reader knows outside qelib1.inc.
  auto qc = Circuit(2, 2);
  qc->gms(0.5, {0, 1});
  qc->pauli({0, 1}, "XZ");
  // "Sub" becomes lower-case "sub" because that name is free. The others collide with built-ins,
  // reader gates or the earlier gms and take "_1".
  for (const char* label : {"Sub", "U", "CX", "dcx", "rzx", "delay", "gms"}) {
    ComposeNamed(*qc, label);
  }
  const std::string text = Write(*qc);
  // The text-rule helper must report no violation, shown by an empty result.
  EXPECT_EQ(QasmTextRuleViolation(text), "") << text;
  for (const char* name : {"gms", "pauli", "sub", "u_1", "cx_1", "dcx_1", "rzx_1", "delay_1",
                           "gms_1"}) {
    EXPECT_NE(text.find("\ngate " + std::string(name) + " "), std::string::npos)
        << name << "\n" << text;
  }
  EXPECT_EQ(Rewritten(text), text);
}

// Register names containing brackets, semicolons, line feeds or parentheses must stay names. Every
// character that is not allowed becomes an underscore, and clashes are then suffixed.
TEST(QasmWriterTest, RegisterNamesCannotBecomeStatements) {
  QuantumRegister injected(2, "a[1];\nx r[0];\nqreg b");
  QuantumRegister upper(1, "Q");
  QuantumRegister keyword(1, "h");
  QuantumRegister taken(1, "q");
  ClassicalRegister bits(2, "c) x q[0]; if (c");
  std::vector<RegisterArgument> args = {&injected, &upper, &keyword, &taken, &bits};
  // injected covers qubits 0-1, upper qubit 2, keyword qubit 3 and taken qubit 4.
  QuantumCircuit qc(args);
  qc.h(0);
  qc.cx(1, 2);
  qc.x(3)->c_if(*qc.classical_registers()[0], 1);
  qc.measure(4, 1);
  const std::string text = Write(qc);
  EXPECT_EQ(QasmTextRuleViolation(text), "") << text;
  // "Q" lower-cases to "q", which the register named "q" already holds, so it becomes q_1; "h" is
  // a gate keyword and becomes h_1.
  EXPECT_NE(text.find("qreg a_1___x_r_0___qreg_b[2];\nqreg q_1[1];\nqreg h_1[1];\nqreg q[1];\n"
                      "creg c__x_q_0___if__c[2];\n"),
            std::string::npos)
      << text;
  // qubit 3 belongs to the register renamed h_1, and qubit 4 to q.
  EXPECT_NE(text.find("if (c__x_q_0___if__c == 1) x h_1[0];\nmeasure q[0] -> c__x_q_0___if__c[1];"),
            std::string::npos)
      << text;
  // The text reads back to the same records: nothing was added.
  const auto read = qasm2().loads(text);
  // An equal record count shows that no text in a register name was read back as an extra
  // statement.
  EXPECT_EQ(read->gates().size(), qc.gates().size());
  EXPECT_EQ(Write(*read), text);
}

// The default argument names p_a and q_a are taken by registers, and q_b by a composite name, so
// all three get "_1" inside the definition.
TEST(QasmWriterTest, ArgumentNamesAvoidRegistersAndGates) {
  QuantumRegister q(2, "q_a");
  QuantumRegister p(1, "p_a");
  std::vector<RegisterArgument> args = {&q, &p};
  QuantumCircuit qc(args);
  qc.mcp(0.25, {0}, 2);
  ComposeNamed(qc, "q_b");
  const std::string text = Write(qc);
  EXPECT_EQ(QasmTextRuleViolation(text), "") << text;
  EXPECT_NE(text.find("gate mcphase (p_a_1) q_a_1, q_b_1 {\n  cp(0.25) q_a_1, q_b_1;\n}\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(Rewritten(text), text);
}

// rzx, r, iswap and ecr are outside qelib1.inc, so each gets one definition. The definitions are
// written before the composite that uses them.
TEST(QasmWriterTest, GatesOutsideTheIncludeAreDefinedWhereCalled) {
  auto qc = Circuit(3, 3);
  qc->rzx(0.5, 0, 1);
  // The second rzx reuses the same definition, as checked below.
  qc->rzx(-1.5, 2, 0);  // defined once
  qc->r(0.25, 1.0, 2);
  qc->rv(0.0, 0.0, 0.5, 1);  // written as u: no definition
  QuantumCircuit inner(3, 0, "inner", 0.0);
  inner.iswap(0, 2);
  inner.ecr(1, 0);
  qc->compose(inner, {}, {}, false, true);
  const std::string text = Write(*qc);
  EXPECT_EQ(QasmTextRuleViolation(text), "") << text;
  // In the order of the gates' table, before the composites that call them.
  const size_t rzx = text.find("\ngate rzx (p_a) q_a, q_b {\n  h q_b;\n");
  const size_t r = text.find("\ngate r (p_a, p_b) q_a {\n  u3(p_a, p_b - pi/2, pi/2 - p_b) q_a;\n}\n");
  const size_t iswap = text.find("\ngate iswap q_a, q_b {\n");
  const size_t ecr = text.find("\ngate ecr q_a, q_b {\n");
  const size_t composite = text.find("\ngate inner q_a, q_b, q_c {\n  iswap q_a, q_c;\n  ecr q_b, q_a;\n}\n");
  ASSERT_NE(composite, std::string::npos) << text;
  // The definitions follow the order of the gates' table, r, iswap, rzx, ecr, and not the order in
  // which the gates were called.
  EXPECT_TRUE(r < iswap && iswap < rzx && rzx < ecr && ecr < composite) << text;
  // Searching past the first rzx definition must find no second one.
  EXPECT_EQ(text.find("gate rzx", rzx + 2), std::string::npos) << text;
  EXPECT_EQ(text.find("gate rv"), std::string::npos) << text;
  // The rv gate appears only as a u instruction, so it needs no definition.
  EXPECT_NE(text.find("\nu(0, 0.25, 0.25) q[1];\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nrzx(-1.5) q[2], q[0];\n"), std::string::npos) << text;
  // The reader takes those definitions as its own gates: the same records.
  const auto read = qasm2().loads(text);
  // The five records are two rzx, one r, one u and the composite. Their types come back as the
  // specific gates, not as composites.
  ASSERT_EQ(read->gates().size(), 5u);
  EXPECT_EQ(read->gates()[0]->gate_type, GateId::kRZX);
  EXPECT_EQ(read->gates()[2]->gate_type, GateId::kR);
  EXPECT_EQ(read->gates()[4]->body[1]->gate_type, GateId::kECR);
  EXPECT_EQ(Write(*read), text);
  // A circuit that calls none of them defines none.
  EXPECT_EQ(Write(*Circuit(1, 1)).find("gate "), std::string::npos);
}

// A standard name is used only for a record that really is that standard gate. Look-alikes get
// suffixed names, while a true Toffoli labelled "CCX" is still called ccx.
TEST(QasmWriterTest, OnlyTheGenuineStandardCompositeIsCalledByItsName) {
  // A circuit named ccx on three qubits, and a relative-phase Toffoli
  // labelled ccx: neither is the Toffoli of qelib1.inc.
  auto qc = Circuit(3, 3);
  ComposeNamed(*qc, "ccx");
  qc->rccx(0, 1, 2, "ccx");
  qc->ccx(2, 0, 1, "CCX");
  ComposeNamed(*qc, "crx");
  const std::string text = Write(*qc);
  EXPECT_EQ(QasmTextRuleViolation(text), "") << text;
  EXPECT_EQ(text.substr(text.find("// Instructions")),
            "// Instructions\n"
            "ccx_1 q[0], q[1], q[2];\n"
            "ccx_2 q[0], q[1], q[2];\n"
            "ccx q[2], q[0], q[1];\n"
            "crx_1 q[0], q[1], q[2];\n");
  EXPECT_EQ(Rewritten(text), text);
}

// A measurement, a reset or a condition inside a composite, even one nested two levels deep, makes
// writing throw RunTimeError.
TEST(QasmWriterTest, WhatNoDefinitionExpressesIsRefused) {
  // Composites that hold a measurement, a reset or a condition. (A condition
  // on a register the circuit does not hold is refused by c_if itself.)
  const std::vector<std::function<void(QuantumCircuit&)>> cases = {
      [](QuantumCircuit& qc) {
        QuantumCircuit inner(2, 2, "inner", 0.0);
        inner.measure(1, 0);
        qc.compose(inner, {}, {}, false, true);
      },
      [](QuantumCircuit& qc) {
        QuantumCircuit inner(2, 0, "inner", 0.0);
        inner.reset(1);
        qc.compose(inner, {}, {}, false, true);
      },
      [](QuantumCircuit& qc) {
        QuantumCircuit inner(2, 2, "inner", 0.0);
        inner.x(1)->c_if_clbit(0, 1);
        QuantumCircuit outer(2, 2, "outer", 0.0);
        outer.compose(inner, {}, {}, false, true);
        qc.compose(outer, {}, {}, false, true);
      },
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    auto qc = Circuit(2, 2);
    cases[k](*qc);
    EXPECT_THROW(Write(*qc), RunTimeError) << k;
  }
}

// A non-standard composite nested in a definition is expanded into its body records, so "ccz" does
// not appear and its h does. A standard one is called by name.
TEST(QasmWriterTest, NestedCompositesAreWrittenOutInTheirDefinition) {
  auto qc = Circuit(3, 3);
  QuantumCircuit inner(3, 0, "inner", 0.0);
  inner.ccz(0, 1, 2);  // not standard: written out
  inner.ccx(0, 1, 2);  // standard: called by name
  qc->compose(inner, {}, {}, false, true);
  const std::string text = Write(*qc);
  const size_t start = text.find("gate inner q_a, q_b, q_c {\n");
  ASSERT_NE(start, std::string::npos) << text;
  const std::string definition = text.substr(start, text.find("}\n", start) - start);
  EXPECT_EQ(definition.find("ccz"), std::string::npos) << definition;
  EXPECT_NE(definition.find("  h q_c;\n"), std::string::npos) << definition;
  EXPECT_NE(definition.find("  ccx q_a, q_b, q_c;\n"), std::string::npos) << definition;
}

TEST(QasmWriterTest, NonFiniteParameterIsRefusedNamingTheGate) {
  // NaN, +infinity and -infinity are each refused. rfind with position 0 checks that the message
  // starts with the gate name.
  for (double value : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    auto qc = Circuit(2, 2);
    qc->rx(value, 1);
    try {
      Write(*qc);
      ADD_FAILURE() << value << " written";
    } catch (const RunTimeError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Gate rx has the parameter ", 0), 0u) << e.what();
    }
  }
  // Inside a definition's body too.
  auto qc = Circuit(2, 2);
  // The NaN angle reaches the cp inside mcphase's definition body and is refused there too.
  qc->mcp(std::nan(""), {0}, 1);
  EXPECT_THROW(Write(*qc), RunTimeError);
}

// i is written as id, u3 as u and cnot as cx. 7.0 is written as "7", and UINT64_MAX is written as
// its full decimal value.
TEST(QasmWriterTest, GateNamesParametersAndConditionValues) {
  auto qc = Circuit(2, 2);
  qc->i(0);
  qc->u3(kPi, 0, kPi / 4, 1);
  qc->cnot(1, 0);
  qc->cu(0.5, 0, 0, 7.0, 0, 1);
  qc->y(1)->c_if_clbit(0, UINT64_MAX);
  const std::string text = Write(*qc);
  EXPECT_EQ(text.substr(text.find("// Instructions")),
            "// Instructions\n"
            "id q[0];\n"
            "u(pi, 0, pi/4) q[1];\n"
            "cx q[1], q[0];\n"
            "cu(0.5, 0, 0, 7) q[0], q[1];\n"
            "if (c[0]  == 18446744073709551615) y q[1];\n");
}

// Records pushed straight into mutable_gates skip the circuit's own checks. The writer itself
// refuses indices outside every register, with the exact messages listed.
TEST(QasmWriterTest, OperandOutsideEveryRegisterFails) {
  struct Case {
    const char* name;
    uint64_t qubit;
    uint64_t clbit;
    const char* message;
  };
  const Case cases[] = {
      {"qubit", 7, 0, "Invalid Qubit Index: 7"},
      {"classical bit", 0, 9, "Invalid Classical Bit Index: 9"},
  };
  // qubit 7 and bit 9 both lie past the two-qubit and two-bit registers.
  for (const Case& c : cases) {
    auto qc = Circuit(2, 2);
    auto record = std::make_shared<GateRecord>();
    record->gate_type = GateId::kMeasure;
    record->qubits = {c.qubit};
    record->clbits = {c.clbit};
    qc->mutable_gates().push_back(record);
    try {
      Write(*qc);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const RunTimeError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.name;
    }
  }
}

}  // namespace

}  // namespace taviron
