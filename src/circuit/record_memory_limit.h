#ifndef TAVIRON_CIRCUIT_RECORD_MEMORY_LIMIT_H
#define TAVIRON_CIRCUIT_RECORD_MEMORY_LIMIT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/gate_record.h"

namespace taviron {

// How much memory the records of one gate call or one composition take, and
// the refusal of a call whose records the process cannot hold: a
// decomposition of twenty controls, a barrier over a list of ten million
// qubits, or a circuit composed with itself thirty times, would otherwise
// take gigabytes before anything could stop it.

// What one record carries besides its fixed fields: the side of its matrix
// (0 for none, 2 for a one-qubit gate, 4 for a two-qubit gate), its
// operands and parameters, and the length of its label; a copied record
// may also carry classical operands, held apart from its qubits, and texts
// (a composite's letters): their number and the bytes of those too long to
// live inside their string objects.
struct RecordShape {
  uint64_t matrix_side;
  uint64_t operands;
  uint64_t params;
  size_t label_length;
  uint64_t clbits = 0;
  uint64_t texts = 0;
  uint64_t long_text_bytes = 0;
};

// The shape of a copy of `record` (GateRecord::Clone), the records of its
// body aside: each of those has a shape of its own. A condition adds
// nothing: its fields are the record's own and the register it names is
// shared.
RecordShape CopyShape(const GateRecord& record);

// The shape of a record of a decomposition body: a two-qubit gate with up
// to four parameters.
RecordShape BodyRecordShape(size_t label_length);

// Bytes that `records` records of that shape take (the record with its
// shared count, its matrix, operand and parameter storage, a long label,
// and its slot in the list). Saturates at UINT64_MAX.
uint64_t EstimateRecordBytes(uint64_t records, const RecordShape& shape);

// What a copy of `source` by CopyGateRecords takes: its records at every
// depth of their bodies, a record that stands in several places counted
// once since it is copied once, and their bytes by EstimateRecordBytes with
// the copy's bookkeeping of such records. One walk that allocates only for
// records held in more than one place.
struct RecordCopyCost {
  uint64_t records;
  uint64_t bytes;
};
RecordCopyCost EstimateRecordCopy(const GateRecordList& source);

// Whether a record may stand in more than one place of the lists that hold
// it: only a record held more than once can (by two lists, or by a list and
// a handle). A copy keeps track of those alone.
bool MayStandTwice(const GateRecordPtr& record);

// Throws MemoryBudgetError (foundation/memory_budget.h) "<what> needs ..."
// when `bytes` do not fit in the current memory budget. Requests needing
// less than 64 MiB are never refused here: asking the system costs more
// than building them.
void EnsureBytesFitInMemory(const std::string& what, uint64_t bytes);

// EnsureBytesFitInMemory for `records` records of that shape, before any of
// them is made.
void EnsureRecordsFitInMemory(const std::string& what, uint64_t records,
                              const RecordShape& shape);

}  // namespace taviron

#endif
