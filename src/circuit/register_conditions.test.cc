// Records and gate handles conditioned on a classical register: the
// records of one c_if share a snapshot of the bits the register named, which
// lives as long as any record naming it.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "circuit/registers.h"
#include "foundation/gate.h"
#include "foundation/gate_record.h"
#include "foundation/testing/gate_id_printer.h"

namespace taviron {

namespace {

// Three separate default records, each held only by the returned list, so a condition must be
// written to every one of them, not just the first.
GateRecordList ThreeRecords() {
  return {std::make_shared<GateRecord>(), std::make_shared<GateRecord>(),
          std::make_shared<GateRecord>()};
}

// Every field gets a value other than its default, so a field that Clone left out would fail its
// check; body and register are compared by pointer, since the copy shares them rather than copying
// them.
TEST(GateRecordTest, CloneCopiesEveryFieldAndSharesBodyAndRegister) {
  auto part = std::make_shared<GateRecord>();
  part->gate_type = GateId::kH;
  auto reg = std::make_shared<ClassicalRegister>(3, "flags");

  GateRecord original;
  original.matrix = MatrixXcd::Identity(2, 2);
  original.qubits = {4, 2};
  original.clbits = {7};
  original.gate_type = GateId::kComposite;
  original.label = "block";
  original.start_time = 11;
  original.end_time = 12;
  original.params = {0.25, -1.5};
  original.body = {part};
  original.texts = {"X", "Z"};
  original.conditioned = true;
  original.condition_value = 5;
  original.condition_on_clbit = false;
  original.condition_clbit = 9;
  original.condition_register = reg;

  const GateRecordPtr copy = original.Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->matrix, original.matrix);
  EXPECT_EQ(copy->qubits, original.qubits);
  EXPECT_EQ(copy->clbits, original.clbits);
  EXPECT_EQ(copy->gate_type, GateId::kComposite);
  EXPECT_EQ(copy->label, "block");
  EXPECT_EQ(copy->start_time, 11);
  EXPECT_EQ(copy->end_time, 12);
  EXPECT_EQ(copy->params, original.params);
  ASSERT_EQ(copy->body.size(), 1u);
  EXPECT_EQ(copy->body[0], part);
  EXPECT_EQ(copy->texts, original.texts);
  EXPECT_TRUE(copy->conditioned);
  EXPECT_EQ(copy->condition_value, 5u);
  EXPECT_FALSE(copy->condition_on_clbit);
  EXPECT_EQ(copy->condition_clbit, 9u);
  EXPECT_EQ(copy->condition_register, reg);

  // The copy's own data is independent of the original's.
  original.matrix(0, 0) = 3.0;
  // Changing the original's matrix, qubits and body afterwards must leave the copy at its identity
  // entry 1, its two qubits and its one body record.
  original.qubits.push_back(8);
  original.body.clear();
  EXPECT_EQ(copy->matrix(0, 0), std::complex<double>(1.0, 0.0));
  EXPECT_EQ(copy->qubits.size(), 2u);
  EXPECT_EQ(copy->body.size(), 1u);
}

// Once the inner scope ends, the record's condition_register holds the only owning pointer, so the
// weak_ptr stays unexpired only if the record keeps the register alive.
TEST(GateRecordTest, ConditionKeepsItsRegisterAlive) {
  GateRecord record;
  std::weak_ptr<ClassicalRegister> watch;
  {
    auto reg = std::make_shared<ClassicalRegister>(2, "c");
    watch = reg;
    record.condition_register = reg;
  }
  ASSERT_FALSE(watch.expired());
  EXPECT_EQ(record.condition_register->RegisterName(), "c");
  EXPECT_EQ(record.condition_register->BitCount(), 2);
}

// With no records, neither c_if_clbit nor c_if on a zero-size register has anything to mark, and
// no record is created.
TEST(GateTest, ConditionOnAHandleWithoutRecordsDoesNothing) {
  Gate handle("");
  handle.c_if_clbit(3, 1);
  handle.c_if(ClassicalRegister(0, ""), 1);
  EXPECT_TRUE(handle.records.empty());
}

TEST(GateTest, LaterConditionReplacesTheEarlierOneOnEveryRecord) {
  // A size of 0 adds nothing to ClassicalRegisterCounter; size and first index are then set
  // directly, so the snapshot's expected numbers are 2 and 3.
  ClassicalRegister reg(0, "c");
  reg.size = 2;
  reg.first_index = 3;
  HGate handle("h");
  handle.records = ThreeRecords();

  handle.c_if(reg, 4);  // more than two bits can hold: stored all the same
  const std::shared_ptr<const ConditionRegisterView> named =
      handle.records[0]->condition_register;
  ASSERT_NE(named, nullptr);
  for (const GateRecordPtr& record : handle.records) {
    EXPECT_TRUE(record->conditioned);
    EXPECT_FALSE(record->condition_on_clbit);
    EXPECT_EQ(record->condition_register, named);  // one snapshot for the call
    EXPECT_EQ(record->condition_value, 4u);
    // A register condition leaves condition_clbit at 0.
    EXPECT_EQ(record->condition_clbit, 0u);
  }
  // The bits as the register named them at c_if; not the register itself.
  EXPECT_NE(static_cast<const void*>(named.get()), static_cast<const void*>(&reg));
  // Renaming, resizing and moving the register after c_if leaves the snapshot reporting "c", 3 and
  // 2.
  reg.first_index = 7;
  reg.size = 5;
  reg.name = "moved";
  EXPECT_EQ(named->RegisterName(), "c");
  EXPECT_EQ(named->FirstBitIndex(), 3);
  EXPECT_EQ(named->BitCount(), 2);

  // A single-bit condition then replaces the register condition on all three records:
  // condition_on_clbit becomes true, with bit 0 and value 1.
  handle.c_if_clbit(0, 1);
  for (const GateRecordPtr& record : handle.records) {
    EXPECT_TRUE(record->conditioned);
    EXPECT_TRUE(record->condition_on_clbit);
    EXPECT_EQ(record->condition_clbit, 0u);
    EXPECT_EQ(record->condition_value, 1u);
    EXPECT_EQ(record->condition_register, named);  // kept, no longer read
  }
}

}  // namespace

}  // namespace taviron
