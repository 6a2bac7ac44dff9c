#ifndef TAVIRON_EXECUTION_RUN_SNAPSHOT_H
#define TAVIRON_EXECUTION_RUN_SNAPSHOT_H

#include <cstdint>
#include <memory>

#include "foundation/gate_record.h"

namespace taviron {

class QuantumCircuit;

// What the shots of one job read of its circuit: the qubit count (quantum
// and ancilla qubits), the shot count, the quiet flag and the instruction
// list.
struct RunSnapshot {
  uint64_t qubit_count = 0;
  int32_t shots = 0;
  bool quiet = true;
  GateRecordList gates;
  // The circuit's instruction list as it was when the snapshot was taken,
  // which keeps alive the records that gates lists without holding them.
  std::shared_ptr<const GateRecordList> source;
};

// The circuit's settings and its records as they are now, composite bodies
// included, out of reach of whatever is done to the circuit, its records or
// its registers afterwards, from any thread. A record that only its list
// holds can no longer change in place (a handle is the only way to change
// a record, and clear lets the list go rather than emptying it), so it is
// read where it stands; a record that a handle holds too, or that stands
// above one, is copied, and so is a condition's register unless it is a
// snapshot already. Every run, queued or synchronous, simulates such a
// snapshot, taken while the run starts. The caller keeps other threads away
// from the circuit while it is taken.
RunSnapshot CopyCircuit(const QuantumCircuit& circuit);

}  // namespace taviron

#endif
