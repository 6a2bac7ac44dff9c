/*
 * Conditions a handle's records: each call first lets the circuit's ConditionTargets refuse or
 * resolve the target, then writes the same condition into every record. The circuit's own list
 * shares those records, so the circuit sees the change.
 */
#include "foundation/gate.h"

#include <memory>
#include <utility>

namespace taviron {

ConditionTargets::~ConditionTargets() = default;

Gate::Gate(std::string label) : label(std::move(label)) {}

Gate::~Gate() = default;

void Gate::c_if(const ConditionRegisterView& cr, uint64_t val) {
  // One snapshot, shared by every record of the call.
  std::shared_ptr<const ConditionRegisterView> named =
      condition_targets ? condition_targets->ResolveRegister(cr)
                        : std::make_shared<ConditionRegisterSnapshot>(cr);
  for (const GateRecordPtr& record : records) {
    record->conditioned = true;
    // The flag tells which form of condition applies; c_if_clbit sets it true, so of the two calls
    // the later one wins.
    record->condition_on_clbit = false;
    record->condition_register = named;
    record->condition_value = val;
  }
}

void Gate::c_if_clbit(uint64_t clbit, uint64_t val) {
  if (condition_targets) condition_targets->RequireClbit(clbit);
  for (const GateRecordPtr& record : records) {
    record->conditioned = true;
    record->condition_on_clbit = true;
    record->condition_clbit = clbit;
    record->condition_value = val;
  }
}

}  // namespace taviron
