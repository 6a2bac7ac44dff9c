#ifndef TAVIRON_FOUNDATION_TESTING_GATE_ID_PRINTER_H
#define TAVIRON_FOUNDATION_TESTING_GATE_ID_PRINTER_H

// Test-only: how GoogleTest prints a GateId (found by argument-dependent
// lookup), by its catalogue name and number, "cx (GateId 20)", where it would
// print the enum's raw bytes. Every test file that compares GateIds includes
// it, so that all of a test program's files print them alike.

#include <ostream>

#include "foundation/gate_id.h"
#include "foundation/gate_name_table.h"

namespace taviron {

inline void PrintTo(GateId id, std::ostream* out) {
  const GateDescriptor* entry = FindGateDescriptor(id);
  if (entry == nullptr) {
    *out << "no catalogue entry";
  } else if (entry->name.empty()) {
    *out << "unnamed";
  } else {
    *out << entry->name;
  }
  *out << " (GateId " << GateNumber(id) << ")";
}

}  // namespace taviron

#endif
