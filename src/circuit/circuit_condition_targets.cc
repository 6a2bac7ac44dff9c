#include "circuit/circuit_condition_targets.h"

#include <string>
#include <utility>

#include "circuit/own_register.h"
#include "foundation/exceptions.h"

namespace taviron {

CircuitConditionTargets::CircuitConditionTargets(
    std::vector<std::shared_ptr<ClassicalRegister>> registers)
    : registers_(std::move(registers)) {}

void CircuitConditionTargets::RequireClbit(uint64_t clbit) const {
  for (const auto& reg : registers_) {
    const int64_t first = reg->first_index;
    const int64_t size = reg->size;
    if (first >= 0 && size > 0 && clbit >= static_cast<uint64_t>(first) &&
        clbit - static_cast<uint64_t>(first) < static_cast<uint64_t>(size)) {
      return;
    }
  }
  throw RunTimeError("Invalid Classical Bit Index: " + std::to_string(clbit));
}

std::shared_ptr<const ConditionRegisterView> CircuitConditionTargets::ResolveRegister(
    const ConditionRegisterView& cr) const {
  // Only a ClassicalRegister has an identity that a circuit's copy shares;
  // any other view (a snapshot) is no register of the circuit.
  const auto* given = dynamic_cast<const ClassicalRegister*>(&cr);
  if (given == nullptr) throw RunTimeError(ForeignClassicalRegisterMessage(cr.RegisterName()));
  return std::make_shared<ConditionRegisterSnapshot>(RequireOwnRegister(registers_, *given));
}

}  // namespace taviron
