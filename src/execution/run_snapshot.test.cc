#include "execution/run_snapshot.h"

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "circuit/quantum_circuit.h"
#include "circuit/registers.h"
#include "execution/backend.h"
#include "execution/job.h"
#include "execution/testing/execution_helpers.h"
#include "foundation/gate.h"
#include "foundation/testing/gate_id_printer.h"

namespace taviron {

namespace {

// Everything a run reads of a list of records, composite bodies included.
std::string Contents(const GateRecordList& records) {
  std::ostringstream text;
  for (const GateRecordPtr& record : records) {
    text << static_cast<int>(record->gate_type) << ' ' << record->label << " q";
    for (uint64_t q : record->qubits) text << ' ' << q;
    text << " c";
    for (uint64_t c : record->clbits) text << ' ' << c;
    text << " m";
    for (Eigen::Index k = 0; k < record->matrix.size(); ++k) text << ' ' << record->matrix(k);
    text << " p";
    for (double p : record->params) text << ' ' << p;
    text << " if " << record->conditioned << record->condition_on_clbit << ' '
         << record->condition_clbit << '=' << record->condition_value;
    if (const auto& named = record->condition_register) {
      text << ' ' << named->RegisterName() << named->FirstBitIndex() << '+' << named->BitCount();
    }
    text << " {" << Contents(record->body) << "}\n";
  }
  return text.str();
}

TEST(RunSnapshotTest, CopyIsPrivateAndKeepsSharedRecordsShared) {
  QuantumCircuit circuit(3, 3);
  circuit.ccx(0, 1, 2);
  // A record that a handle holds as well as the list.
  const std::shared_ptr<Gate> handle = circuit.h(0);
  // A composite that stands twice in the list, as the reader shares calls
  // alike.
  circuit.mutable_gates().push_back(circuit.gates()[0]);
  const RunSnapshot copy = CopyCircuit(circuit);
  ASSERT_EQ(copy.gates.size(), 3u);
  EXPECT_EQ(copy.gates[0], copy.gates[2]);
  EXPECT_NE(copy.gates[0], circuit.gates()[0]);
  // The body's records stand alone in the body: read where they stand.
  EXPECT_EQ(copy.gates[0]->body[0], circuit.gates()[0]->body[0]);
  EXPECT_EQ(copy.gates[0]->body.size(), circuit.gates()[0]->body.size());
  EXPECT_NE(copy.gates[1], handle->records[0]);
  EXPECT_EQ(copy.gates[1]->gate_type, GateId::kH);
  EXPECT_EQ(copy.gates[1]->qubits, handle->records[0]->qubits);
}

// Whatever is done to the circuit, its handles or its register once the
// snapshot is taken, the snapshot reads as the circuit read then; the
// records that only the list held are read where they stand, not copied.
TEST(RunSnapshotTest, ChangesAfterTheSnapshotNeverReachIt) {
  struct Built {
    std::unique_ptr<QuantumCircuit> circuit;
    std::shared_ptr<ClassicalRegister> creg;
    std::vector<std::shared_ptr<Gate>> handles;
  };
  using Change = std::function<void(Built&)>;
  const struct {
    const char* what;
    Change change;
  } cases[] = {
      {"clear", [](Built& b) { b.circuit->clear(); }},
      {"clear twice with gates between",
       [](Built& b) {
         b.circuit->clear();
         b.circuit->x(0);
         b.circuit->clear();
       }},
      {"c_if on the register", [](Built& b) { b.handles[0]->c_if(*b.creg, 3); }},
      {"c_if on an equal register that dies",
       [](Built& b) { b.handles[1]->c_if(ClassicalRegister(*b.creg), 0); }},
      {"c_if on a bit", [](Built& b) { b.handles[2]->c_if_clbit(1, 0); }},
      {"c_if then clear",
       [](Built& b) {
         b.handles[0]->c_if_clbit(0, 1);
         b.circuit->clear();
       }},
      {"gates appended", [](Built& b) {
         for (int k = 0; k < 100; ++k) b.circuit->rx(0.1 * k, k % 3);
       }},
      {"composed in front",
       [](Built& b) {
         QuantumCircuit other(3, 3);
         other.cx(0, 2);
         b.circuit->compose(other, {}, {}, true);
       }},
      {"circuit destroyed", [](Built& b) { b.circuit.reset(); }},
  };
  for (const auto& c : cases) {
    Built b;
    b.circuit = std::make_unique<QuantumCircuit>(3, 3);
    b.creg = b.circuit->classical_registers()[0];
    b.circuit->h(0);
    b.handles.push_back(b.circuit->cx(0, 1));
    b.circuit->measure(0, 0);
    b.handles.push_back(b.circuit->x(2));
    b.handles.back()->c_if(*b.creg, 1);
    b.circuit->ccx(0, 1, 2);
    b.handles.push_back(b.circuit->u(0.1, 0.2, 0.3, 1));
    b.circuit->reset(1);
    const std::string before = Contents(b.circuit->gates());
    const RunSnapshot snapshot = CopyCircuit(*b.circuit);
    const GateRecordList& records = b.circuit->gates();
    ASSERT_EQ(snapshot.gates.size(), records.size()) << c.what;
    for (size_t i = 0; i < records.size(); ++i) {
      const bool held = records[i].use_count() > 1;  // by a handle too
      EXPECT_EQ(snapshot.gates[i].get() == records[i].get(), !held) << c.what << " record " << i;
    }
    c.change(b);
    EXPECT_EQ(Contents(snapshot.gates), before) << c.what;
  }
}

// A run reads the records it shares with the circuit and writes nothing
// into them but their times, those of the last shot; a run started on the
// same circuit meanwhile reads the same records.
TEST(RunSnapshotTest, RunsChangeNothingButTheTimesOfSharedRecords) {
  auto circuit = std::make_shared<QuantumCircuit>(3, 3);
  for (int round = 0; round < 20; ++round) {
    circuit->h(round % 3);
    circuit->rxx(0.2, round % 3, (round + 1) % 3);
    circuit->measure(round % 3, round % 3);
    circuit->cx(round % 3, (round + 2) % 3);
    circuit->reset((round + 1) % 3);
  }
  circuit->measure(0, 0);
  const std::string before = Contents(circuit->gates());
  auto backend = std::make_shared<BackendV2>();
  for (const char* mode : {"sync", "async"}) {
    RunOptions options;
    options.shots = 300;
    if (std::string(mode) == "sync") options.mode = mode;
    auto job = backend->run(circuit, options);
    ASSERT_TRUE(WaitUntil([&] { return job->in_final_state(); })) << mode;
    EXPECT_EQ(job->status(), JobStatus::DONE) << mode;
    EXPECT_EQ(Contents(circuit->gates()), before) << mode;
    const GateRecord& last = *circuit->gates().back();
    EXPECT_GT(last.start_time, 0) << mode;
    EXPECT_GE(last.end_time, last.start_time) << mode;
  }
}

}  // namespace

}  // namespace taviron
