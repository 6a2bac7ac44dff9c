#include "circuit/record_memory_limit.h"

#include <complex>
#include <cstdint>
#include <iterator>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include <malloc.h>

#include <gtest/gtest.h>

#include "circuit/quantum_circuit.h"
#include "circuit/quantum_circuit_append_compose.h"
#include "foundation/gate_record.h"

namespace taviron {

namespace {

TEST(RecordMemoryLimitTest, EstimateCoversRecordsMatricesAndLongLabels) {
  const uint64_t one = EstimateRecordBytes(1, BodyRecordShape(0));
  EXPECT_GE(one, sizeof(GateRecord) + 16 * sizeof(std::complex<double>));
  EXPECT_EQ(EstimateRecordBytes(1000, BodyRecordShape(0)), 1000 * one);
  // Short labels live inside the string; long ones need their own storage.
  EXPECT_EQ(EstimateRecordBytes(1, BodyRecordShape(15)), one);
  EXPECT_GT(EstimateRecordBytes(1, BodyRecordShape(100)), one + 100);
  // A barrier record carries no matrix and no parameters.
  const uint64_t plain = EstimateRecordBytes(1, RecordShape{0, 1, 0, 0});
  EXPECT_GE(plain, sizeof(GateRecord) + sizeof(uint64_t));
  EXPECT_LT(plain + 16 * sizeof(std::complex<double>), one);
  EXPECT_EQ(EstimateRecordBytes(uint64_t{1} << 62, BodyRecordShape(0)),
            std::numeric_limits<uint64_t>::max());
}

TEST(RecordMemoryLimitTest, RefusesOnlyCallsBeyondTheBudgetSayingWhatTheyNeed) {
  EXPECT_NO_THROW(EnsureRecordsFitInMemory("A small body", 1000, BodyRecordShape(0)));
  try {
    EnsureRecordsFitInMemory("A multi-controlled gate of 40 controls", uint64_t{1} << 41,
                             BodyRecordShape(0));
    ADD_FAILURE() << "a body of 2^41 records accepted";
  } catch (const std::bad_alloc& e) {
    const std::string message = e.what();
    EXPECT_EQ(message.rfind("A multi-controlled gate of 40 controls needs ", 0), 0u) << message;
    EXPECT_NE(message.find(" GB, more than the "), std::string::npos) << message;
  }
}

uint64_t One(const RecordShape& shape) { return EstimateRecordBytes(1, shape); }

// Records of every shape: with a matrix of each side, classical operands,
// a parameter, texts and a long label.
void AppendOneOfEachShape(QuantumCircuit& circuit) {
  circuit.h(0);
  circuit.cx(0, 1);
  circuit.measure(1, 2);
  circuit.rz(0.5, 2);
  circuit.pauli({0, 1, 2}, "XYZ", "a label of more than fifteen characters");
}

// What a record of each kind carries, as a copy of it would hold it.
TEST(RecordMemoryLimitTest, CopyShapeReadsWhatARecordCarries) {
  QuantumCircuit circuit(3, 3);
  AppendOneOfEachShape(circuit);
  struct Case {
    uint64_t matrix_side, operands, params, label_length, clbits, texts;
  };
  const Case cases[] = {
      {2, 1, 0, 0, 0, 0}, {4, 2, 0, 0, 0, 0}, {0, 1, 0, 0, 1, 0}, {2, 1, 1, 0, 0, 0},
      {0, 3, 0, 39, 0, 3}};
  ASSERT_EQ(circuit.gates().size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const RecordShape shape = CopyShape(*circuit.gates()[i]);
    EXPECT_EQ(shape.matrix_side, cases[i].matrix_side) << i;
    EXPECT_EQ(shape.operands, cases[i].operands) << i;
    EXPECT_EQ(shape.params, cases[i].params) << i;
    EXPECT_EQ(shape.label_length, cases[i].label_length) << i;
    EXPECT_EQ(shape.clbits, cases[i].clbits) << i;
    EXPECT_EQ(shape.texts, cases[i].texts) << i;
    // One-letter texts live inside their string objects.
    EXPECT_EQ(shape.long_text_bytes, 0u) << i;
  }
  // Classical operands and texts have storage of their own; a condition
  // has none.
  const RecordShape measure = CopyShape(*circuit.gates()[2]);
  EXPECT_GE(One(measure), One(RecordShape{0, 1, 0, 0}) + sizeof(uint64_t));
  const RecordShape pauli = CopyShape(*circuit.gates()[4]);
  EXPECT_GE(One(pauli), One(RecordShape{0, 3, 0, 39}) + 3 * sizeof(std::string));
  circuit.gates()[0]->conditioned = true;
  circuit.gates()[0]->condition_clbit = 1;
  EXPECT_EQ(One(CopyShape(*circuit.gates()[0])), One(RecordShape{2, 1, 0, 0}));
  circuit.gates()[4]->texts.push_back(std::string(100, 'Z'));
  EXPECT_GE(CopyShape(*circuit.gates()[4]).long_text_bytes, 101u);
}

// Hand-counted copies: every record at every depth, each by its own shape.
TEST(RecordMemoryLimitTest, ACopyCountsTheRecordsAtEveryDepth) {
  const uint64_t h = One(RecordShape{2, 1, 0, 0});
  const uint64_t cx = One(RecordShape{4, 2, 0, 0});
  const uint64_t measure = One(RecordShape{0, 1, 0, 0, 1});
  // A composite over both qubits of a circuit, labelled "inner" or "outer".
  const uint64_t composite = One(RecordShape{0, 2, 0, 5});

  QuantumCircuit inner(2, 2, "inner");
  inner.h(0);
  inner.cx(0, 1);
  inner.measure(1, 1);
  RecordCopyCost cost = EstimateRecordCopy(inner.gates());
  EXPECT_EQ(cost.records, 3u);
  EXPECT_EQ(cost.bytes, h + cx + measure);

  QuantumCircuit outer(2, 2, "outer");
  outer.h(1);
  outer.compose(inner);  // h, inner{h, cx, measure}
  cost = EstimateRecordCopy(outer.gates());
  EXPECT_EQ(cost.records, 5u);
  EXPECT_EQ(cost.bytes, 2 * h + cx + measure + composite);

  outer.compose(outer);  // h, inner{...}, outer{h, inner{...}}
  cost = EstimateRecordCopy(outer.gates());
  EXPECT_EQ(cost.records, 11u);
  EXPECT_EQ(cost.bytes, 2 * (2 * h + cx + measure + composite) + composite);
  EXPECT_EQ(EstimateRecordCopy(GateRecordList{}).records, 0u);
  EXPECT_EQ(EstimateRecordCopy(GateRecordList{}).bytes, 0u);
}

// A record that stands in several places is copied once, and counted once:
// a composite of 100 records listed ten times is 100 records, not 1000.
TEST(RecordMemoryLimitTest, ARecordInSeveralPlacesIsCountedOnce) {
  QuantumCircuit circuit(2, 0);
  for (int k = 0; k < 99; ++k) circuit.cx(0, 1);
  circuit.compose(circuit);
  const GateRecordPtr composite = circuit.gates().back();
  const RecordCopyCost once = EstimateRecordCopy({composite});
  EXPECT_EQ(once.records, 100u);
  const RecordCopyCost ten = EstimateRecordCopy(GateRecordList(10, composite));
  EXPECT_EQ(ten.records, 100u);
  // Nine more slots in the list, and nothing else.
  EXPECT_EQ(ten.bytes, once.bytes + 9 * sizeof(GateRecordPtr));
}

// The bytes in use in the allocator, or 0 where it does not say.
uint64_t BytesInUse() {
  const struct mallinfo2 info = ::mallinfo2();
  return info.uordblks + info.hblkhd;
}

// The estimate is what a copy keeps, to within a few percent.
TEST(RecordMemoryLimitTest, TheEstimateIsWhatTheCopyTakes) {
  QuantumCircuit circuit(3, 3);
  AppendOneOfEachShape(circuit);
  for (int k = 0; k < 12; ++k) circuit.compose(circuit);
  const RecordCopyCost cost = EstimateRecordCopy(circuit.gates());
  ASSERT_GT(cost.records, 30000u);
  const std::vector<uint64_t> identity = {0, 1, 2};
  GateRecordList copy;
  copy.reserve(circuit.gates().size());
  const uint64_t before = BytesInUse();
  CopyGateRecords(circuit.gates(), copy, identity, identity);
  const uint64_t after = BytesInUse();
  if (after == before) GTEST_SKIP() << "the allocator does not say what it holds";
  const double taken = static_cast<double>(after - before);
  EXPECT_GT(static_cast<double>(cost.bytes), 0.95 * taken);
  EXPECT_LT(static_cast<double>(cost.bytes), 1.05 * taken);
}

}  // namespace

}  // namespace taviron
