/*
 * Takes and restores the mark declared in the header: the constructor records the list pointer,
 * its length and one bit per active qubit, and RollBack trims the list back to that length and
 * restores every mark from the bits.
 */
#include "circuit/append_transaction.h"

namespace taviron {

AppendMark::AppendMark(const QuantumCircuit& circuit) noexcept
    : list_(circuit.gates_.get()), size_(circuit.gates_->size()) {
  const std::vector<int64_t>& active = circuit.active_qubits_;
  // Qubits at or beyond kMaxQubits have no bit and are not recorded.
  for (size_t q = 0; q < active.size() && q < QuantumCircuit::kMaxQubits; ++q) {
    active_[q] = active[q] != 0;
  }
}

void AppendMark::RollBack(QuantumCircuit& circuit) const noexcept {
  GateRecordList& gates = *circuit.gates_;
  // The records are dropped only if the circuit still holds the same list and it has grown; a
  // replaced or shorter list is left alone, and only the active marks are restored.
  if (circuit.gates_.get() == list_ && gates.size() > size_) {
    // Erasing at the end never allocates.
    gates.erase(gates.begin() + static_cast<std::ptrdiff_t>(size_), gates.end());
    circuit.composite_index_.Reset();
  }
  std::vector<int64_t>& active = circuit.active_qubits_;
  for (size_t q = 0; q < active.size() && q < QuantumCircuit::kMaxQubits; ++q) {
    // Each mark becomes 0 or 1 from its bit, so qubits marked since the mark are cleared again.
    active[q] = active_[q] ? 1 : 0;
  }
}

}  // namespace taviron
