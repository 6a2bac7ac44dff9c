#ifndef TAVIRON_EXECUTION_RUN_SNAPSHOT_H
#define TAVIRON_EXECUTION_RUN_SNAPSHOT_H

#include <cstdint>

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
};

// The circuit's settings with a private copy of every record, composite
// bodies included, and of each register named by a condition (its name,
// first index and size as they are now). Every run, queued or synchronous,
// simulates such a copy, taken while the run starts: clearing, changing,
// conditioning, re-running or freeing the circuit, its records or its
// registers afterwards, from any thread, cannot reach it, and the engine's
// timestamps land in the copy. The caller keeps other threads away from the
// circuit while it is copied.
RunSnapshot CopyCircuit(const QuantumCircuit& circuit);

}  // namespace taviron

#endif
