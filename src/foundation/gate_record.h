#ifndef TAVIRON_FOUNDATION_GATE_RECORD_H
#define TAVIRON_FOUNDATION_GATE_RECORD_H

#include <atomic>
#include <complex>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <Eigen/Dense>

#include "foundation/condition_register_view.h"
#include "foundation/gate_id.h"

namespace taviron {

using Eigen::MatrixXcd;

struct GateRecord;

// A record's start or end time, in nanoseconds of the steady clock. A run
// writes it while other threads may copy the record or run it too, so it is
// read and written as one relaxed atomic value; it copies and compares like
// the plain integer it holds.
class RecordTime {
 public:
  // Implicit both ways, so that the field reads and writes as an integer.
  RecordTime(int64_t nanoseconds = 0) : nanoseconds_(nanoseconds) {}  // NOLINT
  RecordTime(const RecordTime& other) : nanoseconds_(static_cast<int64_t>(other)) {}
  RecordTime& operator=(const RecordTime& other) { return *this = static_cast<int64_t>(other); }
  RecordTime& operator=(int64_t nanoseconds) {
    nanoseconds_.store(nanoseconds, std::memory_order_relaxed);
    return *this;
  }
  operator int64_t() const { return nanoseconds_.load(std::memory_order_relaxed); }  // NOLINT

 private:
  std::atomic<int64_t> nanoseconds_;
};

// Records are shared between the instruction list that holds them and the
// Gate handles that refer to them; a record lives as long as its last holder.
using GateRecordPtr = std::shared_ptr<GateRecord>;
using GateRecordList = std::vector<GateRecordPtr>;

// One instruction of a circuit. Plain public data; the builders fill the
// fields directly after default construction.
struct GateRecord {
  MatrixXcd matrix;
  std::vector<uint64_t> qubits;
  std::vector<uint64_t> clbits;
  GateId gate_type = GateId::kNone;
  std::string label;
  RecordTime start_time;
  RecordTime end_time;
  std::vector<double> params;
  GateRecordList body;
  std::vector<std::string> texts;
  bool conditioned = false;
  uint64_t condition_value = 0;
  bool condition_on_clbit = true;
  uint64_t condition_clbit = 0;
  // The bits a register condition tests: the register's name, first bit
  // and size in the record's circuit when c_if was called, a snapshot shared
  // by the records of that call (Gate::c_if).
  std::shared_ptr<const ConditionRegisterView> condition_register;

  GateRecord() = default;
  GateRecord& operator=(const GateRecord&) = delete;

  // A new record with a copy of every field; the body's sub-records are
  // shared, not copied, since a composite body never changes once built.
  GateRecordPtr Clone() const;

  std::string GetName() const;
  std::string GetLabel() const;

 private:
  // Only Clone copies a record, so that none is copied by accident; the key
  // lets it do so through make_shared.
  struct CopyKey {
    explicit CopyKey() = default;
  };

 public:
  GateRecord(CopyKey, const GateRecord& other) : GateRecord(other) {}

 private:
  // Every field, so that a field added later is copied too.
  GateRecord(const GateRecord&) = default;
};

}  // namespace taviron

#endif
