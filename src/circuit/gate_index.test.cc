// gate_index.txt: the gate catalogue as the tests walk it, every method and
// handle class that a table generates, the Python names that the tables bind
// in binding order and the handle classes in registration order, one line
// each, so that `grep "QuantumCircuit::iswap("` or `grep "class ISWAPGate"`
// finds where it comes from. The tests that pin the catalogue's order
// (gate_name_table.test.cc), the module's namespace (tests/test_module.py)
// and QuantumCircuit's attributes (tests/test_circuit_constructors.py) read
// their gate part from it. This test keeps the file current; run
// circuit_tests with TAVIRON_WRITE_GATE_INDEX=1 to rewrite it after changing
// a table.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "circuit/gate_methods.h"
#include "circuit/gate_table_macros.h"
#include "foundation/gate.h"
#include "foundation/gate_name_table.h"

namespace taviron {

namespace {

std::string IndexPath() {
  const std::string source = __FILE__;
  return source.substr(0, source.rfind('/') + 1) + "gate_index.txt";
}

// A name or label as the index writes it: "-" where it is empty.
std::string_view OrDash(std::string_view text) { return text.empty() ? "-" : text; }

// One line a catalogue entry: its id, name and label, then its method, with
// the handle class it returns, the record's qubits and parameters and the
// OpenQASM word, or that no method appends it.
void WriteCatalogue(std::ostream& out) {
  for (const GateDescriptor& entry : kGateCatalogue) {
    out << "gate " << GateNumber(entry.id) << " " << OrDash(entry.name) << " "
        << OrDash(entry.label) << ": ";
    if (entry.method.empty()) {
      out << "no method\n";
      continue;
    }
    out << "QuantumCircuit::" << entry.method << "( returns "
        << (entry.handle.empty() ? std::string("no handle")
                                 : "class " + std::string(entry.handle))
        << "; " << entry.qubits << " qubits, " << entry.parameters << " parameters; OpenQASM "
        << entry.qasm_word << "\n";
  }
}

// Each C++ method that a table row declares, with the handle class it
// returns.
void WriteGeneratedMethods(std::ostream& out) {
  const auto method = [&out](const char* name, const char* handle, const char* table) {
    out << "QuantumCircuit::" << name << "( returns class " << handle << ": a row of " << table
        << " (circuit/gate_methods.h)\n";
  };
  const auto three_forms = [&method](const std::string& name, const char* handle,
                                     const char* table) {
    for (const std::string& form : {name, name + "_list", name + "_register"}) {
      method(form.c_str(), handle, table);
    }
  };
#define TAVIRON_INDEX_CONSTANT(name, appender, id, matrix, Handle, names, doc) \
  three_forms(#name, #Handle, "TAVIRON_CONSTANT_ONE_QUBIT_GATES");
  TAVIRON_CONSTANT_ONE_QUBIT_GATES(TAVIRON_INDEX_CONSTANT)
#undef TAVIRON_INDEX_CONSTANT
#define TAVIRON_INDEX_COMPUTED(name, appender, Handle, parameters, arguments, names, doc) \
  three_forms(#name, #Handle, "TAVIRON_COMPUTED_ONE_QUBIT_GATES");
  TAVIRON_COMPUTED_ONE_QUBIT_GATES(TAVIRON_INDEX_COMPUTED)
#undef TAVIRON_INDEX_COMPUTED
#define TAVIRON_INDEX_TWO_QUBIT(name, id, Handle, shape, doc, matrix) \
  method(#name, #Handle, "TAVIRON_TWO_QUBIT_GATE_METHODS");
  TAVIRON_TWO_QUBIT_GATE_METHODS(TAVIRON_INDEX_TWO_QUBIT)
#undef TAVIRON_INDEX_TWO_QUBIT
#define TAVIRON_INDEX_ROTATION(name, Handle, label, plan) \
  method(#name, #Handle, "TAVIRON_MULTI_CONTROLLED_ROTATIONS");
  TAVIRON_MULTI_CONTROLLED_ROTATIONS(TAVIRON_INDEX_ROTATION)
#undef TAVIRON_INDEX_ROTATION
}

// The Python names of the gate methods that the tables bind, in the order
// in which RegisterQuantumCircuit binds them (bindings/circuit/
// one_qubit_gate_methods.cc, two_qubit_gate_methods.cc): a constant
// one-qubit row under each of its Python names, then the computed one-qubit
// rows, then the two-qubit rows.
void WriteBoundMethods(std::ostream& out) {
  const auto bound = [&out](const char* python_name, const std::string& method,
                            const char* table) {
    out << "QuantumCircuit." << python_name << ": binds QuantumCircuit::" << method << " ("
        << table << ")\n";
  };
  const auto forms = [](const std::string& name) {
    return name + ", " + name + "_list, " + name + "_register";
  };
#define TAVIRON_INDEX_BIND_CONSTANT(name, appender, id, matrix, Handle, names, doc) \
  for (const char* python_name : {TAVIRON_UNPARENTHESIZE names}) {                  \
    bound(python_name, forms(#name), "TAVIRON_CONSTANT_ONE_QUBIT_GATES");           \
  }
  TAVIRON_CONSTANT_ONE_QUBIT_GATES(TAVIRON_INDEX_BIND_CONSTANT)
#undef TAVIRON_INDEX_BIND_CONSTANT
#define TAVIRON_INDEX_BIND_COMPUTED(name, appender, Handle, parameters, arguments, names, doc) \
  bound(#name, forms(#name), "TAVIRON_COMPUTED_ONE_QUBIT_GATES");
  TAVIRON_COMPUTED_ONE_QUBIT_GATES(TAVIRON_INDEX_BIND_COMPUTED)
#undef TAVIRON_INDEX_BIND_COMPUTED
#define TAVIRON_INDEX_BIND_TWO_QUBIT(name, id, Handle, shape, doc, matrix) \
  bound(#name, #name, "TAVIRON_TWO_QUBIT_GATE_METHODS");
  TAVIRON_TWO_QUBIT_GATE_METHODS(TAVIRON_INDEX_BIND_TWO_QUBIT)
#undef TAVIRON_INDEX_BIND_TWO_QUBIT
}

// The handle classes by their native names, in registration order (the
// module registers RVGate as RvGate).
void WriteHandleClasses(std::ostream& out) {
#define TAVIRON_INDEX_HANDLE(Name) \
  out << "class " << #Name << ": a row of TAVIRON_GATE_HANDLE_CLASSES (foundation/gate.h)\n";
  TAVIRON_GATE_HANDLE_CLASSES(TAVIRON_INDEX_HANDLE)
#undef TAVIRON_INDEX_HANDLE
}

std::string ExpectedIndex() {
  std::ostringstream out;
  out << "# Generated by GateIndexTest (src/circuit/gate_index.test.cc); run circuit_tests with\n"
         "# TAVIRON_WRITE_GATE_INDEX=1 to rewrite it. Do not edit by hand.\n"
         "#\n"
         "# The gate catalogue (foundation/gate_name_table.h), entry by entry: id, name and label\n"
         "# (- where empty), then the method that appends it:\n";
  WriteCatalogue(out);
  out << "#\n# What the tables of gate methods generate:\n";
  WriteGeneratedMethods(out);
  out << "#\n# The Python names that the tables bind on QuantumCircuit, in binding order:\n";
  WriteBoundMethods(out);
  out << "#\n# The handle classes, in registration order:\n";
  WriteHandleClasses(out);
  return out.str();
}

TEST(GateIndexTest, IndexIsCurrent) {
  const std::string expected = ExpectedIndex();
  if (std::getenv("TAVIRON_WRITE_GATE_INDEX") != nullptr) {
    std::ofstream(IndexPath(), std::ios::binary) << expected;
  }
  std::ifstream file(IndexPath(), std::ios::binary);
  ASSERT_TRUE(file) << IndexPath() << " is missing; run circuit_tests with "
                    << "TAVIRON_WRITE_GATE_INDEX=1 to write it";
  std::ostringstream committed;
  committed << file.rdbuf();
  EXPECT_EQ(committed.str(), expected)
      << IndexPath() << " is out of date; run circuit_tests with TAVIRON_WRITE_GATE_INDEX=1 "
      << "to rewrite it";
}

}  // namespace

}  // namespace taviron
