// QuantumCircuit::qasm: the circuit's OpenQASM text, returned, printed or
// saved.

#include <cerrno>
#include <fstream>

#include "circuit/quantum_circuit.h"
#include "foundation/file_failure.h"
#include "foundation/file_name_check.h"
#include "qasm/qasm_writer.h"
#include "qasm/qelib_gate_names.h"

namespace taviron {

// Builds the text once. When formatted is true, the text goes to print (if one is given) and an
// empty string is returned; otherwise the text itself is returned. A non-empty filename also
// receives the text, replacing whatever the file held.
std::string QuantumCircuit::qasm(
    bool formatted, const std::string& filename, const std::string& /*encoding*/,
    const std::function<void(const std::string&)>& print) const {
  RequireNoNulInFileName(filename);
  const std::string text = WriteQasm(MakeQelibGateNames(), *this);
  if (formatted && print) print(text);
  if (!filename.empty()) {
    // errno is cleared here so that any value it holds after the open and write comes from them
    // alone.
    errno = 0;
    std::ofstream file(filename, std::ios::out | std::ios::trunc);
    if (file) file << text;
    if (file.is_open()) file.close();
    // The close comes before this check, so a failure while flushing on close also counts as a
    // failed write.
    if (!file) ThrowFileFailure("Can't write the OpenQASM text to the file " + filename + ".");
  }
  return formatted ? std::string() : text;
}

}  // namespace taviron
