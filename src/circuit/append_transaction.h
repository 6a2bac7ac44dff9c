#ifndef TAVIRON_CIRCUIT_APPEND_TRANSACTION_H
#define TAVIRON_CIRCUIT_APPEND_TRANSACTION_H

#include <bitset>
#include <cstddef>
#include <new>
#include <utility>

#include "circuit/quantum_circuit.h"
#include "foundation/gate_record.h"

namespace taviron {

// Where a circuit stood before a call: the length of its instruction list
// and the qubits marked active. Rolling back to it drops the records
// appended at the end of the list since then and unmarks the qubits marked
// since then. What a call changes otherwise (a record put in the place of
// another, clear's new list) it does as its last, non-failing step.
//
// Dropping the new records is sound because nothing else saw them: a run
// snapshots the list under the interpreter lock, which the call holds
// throughout, and the handle that would have held them is never made.
class AppendMark {
 public:
  explicit AppendMark(const QuantumCircuit& circuit) noexcept;
  void RollBack(QuantumCircuit& circuit) const noexcept;

 private:
  const GateRecordList* list_;
  size_t size_;
  std::bitset<QuantumCircuit::kMaxQubits> active_;
};

// Runs call(), a call on `circuit`, and when memory runs out inside it
// (std::bad_alloc) puts the circuit back as it was before rethrowing: a
// call that cannot have all its records has none. Any other failure keeps
// what the call appended before it (a list form stopped at a bad qubit
// keeps the records of the qubits before it).
template <typename Call>
auto AllOrNothingWhenMemoryRunsOut(QuantumCircuit& circuit, Call&& call) -> decltype(call()) {
  const AppendMark mark(circuit);
  try {
    return std::forward<Call>(call)();
  } catch (const std::bad_alloc&) {
    mark.RollBack(circuit);
    throw;
  }
}

}  // namespace taviron

#endif
