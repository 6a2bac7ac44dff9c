// Programs that end inside a statement: each is refused with the reason the
// reader has for that statement when its line ends there, never with the
// text of the code that means no failure, and never read as a whole program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "circuit/quantum_circuit.h"
#include "qasm/qasm_error_codes.h"
#include "qasm/qasm_reader.h"
#include "qasm/testing/reader_fixture.h"

namespace taviron {

namespace {

const char kHeader[] =
    "OPENQASM 2.0;\ninclude \"qelib1.inc\";\nqreg q[1];\ncreg c[1];\n";

// What a load gives: the failure text, or the instructions of the circuit
// (gate, qubits, bits, parameters, condition) and its bit counts.
std::string Outcome(const std::string& text) {
  std::shared_ptr<QuantumCircuit> circuit;
  try {
    circuit = qasm2().loads(text);
  } catch (const std::exception& error) {
    return std::string("refused: ") + error.what();
  }
  std::ostringstream out;
  out << "read " << circuit->total_qubits() << " qubits, " << circuit->num_clbits() << " bits:";
  for (const GateRecordPtr& record : circuit->gates()) {
    out << " " << static_cast<int>(record->gate_type) << "/" << record->body.size() << "(";
    for (double parameter : record->params) out << parameter << ",";
    out << ")";
    for (auto qubit : record->qubits) out << " q" << qubit;
    for (auto bit : record->clbits) out << " c" << bit;
    if (record->conditioned) out << " if " << record->condition_value;
    out << ";";
  }
  return out.str();
}

// The message of a failure, without its position.
std::string Reason(const std::string& failure) {
  return failure.substr(0, failure.find(" in line "));
}

// The number of the last line of `text`, as messages count lines.
size_t LastLine(const std::string& text) {
  size_t lines = 1;
  for (char c : text) lines += c == '\n';
  return lines;
}

TEST(QasmCutOffInputTest, RefusalsNameTheirReason) {
  struct Case {
    std::string text;
    std::string failure;
  };
  const std::string header = kHeader;
  const Case cases[] = {
      // A last line that begins a statement and ends there.
      {header + "abc", "Error Invalid parameter in line 5 at 5"},
      {header + "h", "Error Invalid parameter in line 5 at 3"},
      {header + "\xc3\xa9\xc3\xa9", "Error Invalid parameter in line 5 at 6"},
      {"OPENQASM 2.0;\nqreg q[1];\nh q[0];\nabc", "Error Invalid parameter in line 4 at 5"},
      {"qreg q[1];\ngate g a { h a; }\nabc", "Error Invalid parameter in line 3 at 5"},
      {"qreg q[1];\nqreg", "Error Identifier expected in line 2 at 6"},
      {"qreg q[1];\ngate g a { h a; }\nqreg", "Error Identifier expected in line 3 at 6"},
      {"qreg q[1];\ninclude", "Error Quotation mark expected in line 2 at 9"},
      {"qreg q[1];\nOPENQASM 2.0", "Error Semicolon expected in line 2 at 14"},
      {"qreg q[1]; creg c[1];\nif (c == 1)", "Error Premature end of file in line 2 at 13"},
      {"qreg q[1];\nx q[0]; /", "Error Invalid parameter in line 2 at 11"},
      // These had their reasons already.
      {"OPENQASM 2.0;\nqreg q[1];\nh q[0]", "Error Invalid parameter in line 3 at 8"},
      {"", "Error Empty program: no statement found in line 1 at 1"},
      // Failures that are not at the end have a code too.
      {"qreg q[1];\n5 q[0];", "Error Invalid instruction passed in line 2 at 8"},
      {"qreg q[1]; creg c[1];\nif (c == 1) pi q[0];", "Error Invalid instruction passed in line 2 at 21"},
      {"qreg q[1];\ngate g a { rx(sin) a; }\ng q[0];",
       "Error Error in arithmatic expression in line 3 at 8"},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadsFailure(c.text), c.failure) << c.text;
}

// Statements that do not go on over the line feed: a definition's head and
// an if do, and read the next line as their own (the version line only its
// number and semicolon).
TEST(QasmCutOffInputTest, ACutStatementFailsAsAtTheEndOfItsLine) {
  const std::string registers = "qreg q[2]; creg c[2];\n";
  const std::string statements[] = {
      "abc", "h", "\xc3\xa9\xc3\xa9", "}", "qreg", "qreg r", "creg d[", "include",
      "include \"qelib1.inc\"", "gate", "opaque", "barrier", "reset q", "measure",
      "measure q[0] ->", "cx q[0],", "u3(1, 2",
  };
  for (const std::string& statement : statements) {
    const std::string cut = LoadsFailure(registers + statement);
    const std::string continued = LoadsFailure(registers + statement + "\nx q[0];\n");
    EXPECT_EQ(Reason(cut), Reason(continued)) << statement;
    EXPECT_NE(Reason(cut), "Error " + QasmErrorMessage(QasmErrorCode::NO_ERROR)) << statement;
  }
}

// Every cut of a program inside one of its statements is refused with the
// message of a code, on the last line, where the reader stopped; every cut
// between two statements, or in a comment after them, reads as the
// statements before it.
TEST(QasmCutOffInputTest, EveryCutIsRefusedOrReadsAsTheStatementsBeforeIt) {
  // Each statement with the blanks before it, after a first declaration
  // that is not cut; each program reads whole.
  const std::vector<std::vector<std::string>> programs = {
      {"qreg q[2];", " creg c[2];", "\nOPENQASM 2.0;", "\ninclude \"qelib1.inc\";",
       "\nh q[0];", "\ncx q[0], q[1];", "\nu3(pi/2, -0.25, 1.5e-3) q[1];",
       "\nbarrier q[0], q[1];", "\nreset q[1];", "\nmeasure q[0] -> c[1];",
       "\nif (c[1] == 1) x q[0];", "\nif (c == 2) measure q -> c;", "\nbarrier q;",
       "  // a comment\n"},
      {"qreg q[2];", "\ngate g(w, v) a, b { rz(w / 2) a; cx a, b; }", " opaque o(w) a;",
       "\ng(1, sin(pi/4)) q[0], q[1];", "\ng(2, 3) q[1], q[0];", " qreg r[1];",
       "\ncreg d[1];", "\nmeasure r -> d;", "\n\n"},
  };
  size_t whole = 0;
  size_t refused = 0;
  for (const std::vector<std::string>& program : programs) {
    std::string before = program[0];
    for (size_t s = 1; s < program.size(); ++s) {
      const std::string& statement = program[s];
      const std::string read_before = Outcome(before);
      // Blanks and line feeds before the statement; a comment is whole from
      // its second slash on, and one slash is none.
      const size_t first = std::min(statement.find_first_not_of(" \n"), statement.size());
      const bool comment = statement.compare(first, 2, "//") == 0;
      for (size_t k = 0; k < statement.size(); ++k) {
        const std::string text = before + statement.substr(0, k);
        SCOPED_TRACE(text);
        const std::string outcome = Outcome(text);
        if (k <= first || (comment && k > first + 1)) {
          EXPECT_EQ(outcome, read_before);
          ++whole;
          continue;
        }
        ++refused;
        const std::string prefix = "refused: Error ";
        ASSERT_EQ(outcome.rfind(prefix, 0), 0u) << outcome;
        const std::string reason = Reason(outcome.substr(prefix.size()));
        EXPECT_NE(reason, QasmErrorMessage(QasmErrorCode::NO_ERROR));
        EXPECT_NE(std::find(QasmErrorMessages.begin(), QasmErrorMessages.end(), reason),
                  QasmErrorMessages.end())
            << outcome;
        EXPECT_NE(outcome.find(" in line " + std::to_string(LastLine(text)) + " at "),
                  std::string::npos)
            << outcome;
      }
      before += statement;
    }
    EXPECT_EQ(Outcome(before).rfind("read ", 0), 0u) << before;
  }
  EXPECT_GT(whole, 20u);
  EXPECT_GT(refused, 300u);
}

TEST(QasmCutOffInputTest, AFileThatEndsInADeclarationIsRefused) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "qasm_cut_off_declaration.qasm";
  std::ofstream(path, std::ios::binary) << "qreg q[1];\r\nqreg";
  qasm2 reader;
  std::string failure;
  try {
    reader.load(path.string());
  } catch (const std::exception& error) {
    failure = error.what();
  }
  std::filesystem::remove(path);
  EXPECT_EQ(failure, "Error Identifier expected in line 2 at 6");
}

}  // namespace

}  // namespace taviron
