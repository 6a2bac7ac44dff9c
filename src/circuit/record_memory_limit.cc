// How much memory a call's records need, and whether the process may take
// that much.

#include "circuit/record_memory_limit.h"

#include <algorithm>
#include <complex>
#include <limits>
#include <unordered_set>

#include "foundation/gate_record.h"
#include "foundation/memory_budget.h"

namespace taviron {

namespace {

constexpr uint64_t kSaturated = std::numeric_limits<uint64_t>::max();

// Bookkeeping of the allocator per allocation.
constexpr uint64_t kAllocationOverhead = 16;
// Strings (labels, texts) up to this length live inside the string object.
constexpr size_t kShortString = 15;
// Calls up to this size are built without asking how much memory is left.
constexpr uint64_t kAlwaysAttempted = uint64_t{64} << 20;

uint64_t SaturatingMultiply(uint64_t a, uint64_t b) {
  if (a != 0 && b > kSaturated / a) return kSaturated;
  return a * b;
}

uint64_t Allocation(uint64_t bytes) { return bytes == 0 ? 0 : bytes + kAllocationOverhead; }

// The storage of a string of that length outside the string object.
uint64_t StringStorage(size_t length) { return length > kShortString ? Allocation(length + 1) : 0; }

// An entry of a copy's table of the records that stand in several places
// (CopyGateRecords): a node holding the source's address, the copy and a
// link, and about two bucket slots.
constexpr uint64_t kSharedEntryBytes =
    kAllocationOverhead + 2 * sizeof(void*) + sizeof(GateRecordPtr) + 2 * sizeof(void*);

// The walk of EstimateRecordCopy.
struct RecordCopyWalk {
  RecordCopyCost cost{0, 0};
  // The records seen so far that may stand twice.
  std::unordered_set<const GateRecord*> seen;

  void Add(const GateRecordList& records) {
    for (const GateRecordPtr& record : records) {
      if (MayStandTwice(record)) {
        if (!seen.insert(record.get()).second) {
          // Copied already: it takes one more slot in this list.
          cost.bytes += sizeof(GateRecordPtr);
          continue;
        }
        cost.bytes += kSharedEntryBytes;
      }
      ++cost.records;
      cost.bytes += EstimateRecordBytes(1, CopyShape(*record));
      Add(record->body);
    }
  }
};

}  // namespace

RecordShape BodyRecordShape(size_t label_length) { return {4, 2, 4, label_length}; }

RecordShape CopyShape(const GateRecord& record) {
  RecordShape shape{static_cast<uint64_t>(std::max(record.matrix.rows(), record.matrix.cols())),
                    record.qubits.size(), record.params.size(), record.label.size()};
  shape.clbits = record.clbits.size();
  shape.texts = record.texts.size();
  for (const std::string& text : record.texts) shape.long_text_bytes += StringStorage(text.size());
  return shape;
}

uint64_t EstimateRecordBytes(uint64_t records, const RecordShape& shape) {
  const uint64_t per_record =
      // The record and the shared count in one allocation.
      Allocation(sizeof(GateRecord) + 2 * sizeof(void*)) +
      Allocation(shape.matrix_side * shape.matrix_side * sizeof(std::complex<double>)) +
      Allocation(shape.operands * sizeof(uint64_t)) + Allocation(shape.params * sizeof(double)) +
      StringStorage(shape.label_length) + Allocation(shape.clbits * sizeof(uint64_t)) +
      Allocation(shape.texts * sizeof(std::string)) + shape.long_text_bytes +
      // Its slot in the list that holds it.
      sizeof(GateRecordPtr);
  return SaturatingMultiply(records, per_record);
}

RecordCopyCost EstimateRecordCopy(const GateRecordList& source) {
  RecordCopyWalk walk;
  walk.Add(source);
  return walk.cost;
}

bool MayStandTwice(const GateRecordPtr& record) { return record.use_count() > 1; }

void EnsureBytesFitInMemory(const std::string& what, uint64_t bytes) {
  if (bytes <= kAlwaysAttempted) return;
  RequireWithinBudget(what, static_cast<double>(bytes));
}

void EnsureRecordsFitInMemory(const std::string& what, uint64_t records,
                              const RecordShape& shape) {
  EnsureBytesFitInMemory(what, EstimateRecordBytes(records, shape));
}

}  // namespace taviron
