#include "execution/run_snapshot.h"

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>

#include "circuit/quantum_circuit.h"
#include "foundation/condition_register_view.h"

namespace taviron {

namespace {

// What one copy of a circuit has made so far: a record that stands in
// several places (composites the reader shares, bodies that composites
// share) is copied once, and the copy stands in the same places; each
// register named by a condition is copied once, and the copy is shared by
// every record that names it.
struct Copies {
  std::unordered_map<const GateRecord*, GateRecordPtr> records;
  std::map<const ConditionRegisterView*, std::shared_ptr<const ConditionRegisterView>> registers;
};

GateRecordList CopyRecords(const GateRecordList& records, Copies& copies);

GateRecordPtr CopyRecord(const GateRecord& record, Copies& copies) {
  GateRecordPtr copy = record.Clone();
  // The clone's shares in the body go first, so that a body record that
  // only the body holds is seen to stand alone.
  copy->body.clear();
  copy->body = CopyRecords(record.body, copies);
  if (record.condition_register) {
    std::shared_ptr<const ConditionRegisterView>& shared =
        copies.registers[record.condition_register.get()];
    if (!shared) shared = std::make_shared<ConditionRegisterSnapshot>(*record.condition_register);
    copy->condition_register = shared;
  }
  return copy;
}

// Whether nothing but its own list holds the record, or any record of its
// body at any depth, and its condition names a register snapshot (which
// never changes) if any: then nothing can change it while a run reads it.
bool StandsAlone(const GateRecordPtr& record) {
  if (record.use_count() != 1) return false;
  const ConditionRegisterView* named = record->condition_register.get();
  if (named && !dynamic_cast<const ConditionRegisterSnapshot*>(named)) return false;
  return std::all_of(record->body.begin(), record->body.end(), StandsAlone);
}

GateRecordList CopyRecords(const GateRecordList& records, Copies& copies) {
  GateRecordList copied;
  copied.reserve(records.size());
  for (const GateRecordPtr& record : records) {
    // Most records of a circuit stand alone: the snapshot's source list
    // keeps them alive, and the run reads them without holding them.
    if (StandsAlone(record)) {
      copied.push_back(GateRecordPtr(GateRecordPtr(), record.get()));
      continue;
    }
    GateRecordPtr& copy = copies.records[record.get()];
    if (!copy) copy = CopyRecord(*record, copies);
    copied.push_back(copy);
  }
  return copied;
}

}  // namespace

RunSnapshot CopyCircuit(const QuantumCircuit& circuit) {
  RunSnapshot snapshot;
  snapshot.qubit_count = circuit.num_qubits() + circuit.num_ancillas();
  snapshot.shots = circuit.shots();
  snapshot.quiet = circuit.quiet();
  snapshot.source = circuit.gate_list();
  Copies copies;
  snapshot.gates = CopyRecords(*snapshot.source, copies);
  return snapshot;
}

}  // namespace taviron
