#include "execution/run_snapshot.h"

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
  if (!record.body.empty()) copy->body = CopyRecords(record.body, copies);
  if (record.condition_register) {
    std::shared_ptr<const ConditionRegisterView>& shared =
        copies.registers[record.condition_register.get()];
    if (!shared) shared = std::make_shared<ConditionRegisterSnapshot>(*record.condition_register);
    copy->condition_register = shared;
  }
  return copy;
}

GateRecordList CopyRecords(const GateRecordList& records, Copies& copies) {
  GateRecordList copied;
  copied.reserve(records.size());
  for (const GateRecordPtr& record : records) {
    // Held by this list alone, a record stands nowhere else, and needs no
    // entry among the copies made: most records of a circuit are so.
    if (record.use_count() == 1) {
      copied.push_back(CopyRecord(*record, copies));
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
  Copies copies;
  snapshot.gates = CopyRecords(circuit.gates(), copies);
  return snapshot;
}

}  // namespace taviron
