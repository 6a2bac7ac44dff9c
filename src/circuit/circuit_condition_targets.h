#ifndef TAVIRON_CIRCUIT_CIRCUIT_CONDITION_TARGETS_H
#define TAVIRON_CIRCUIT_CIRCUIT_CONDITION_TARGETS_H

#include <cstdint>
#include <memory>
#include <vector>

#include "circuit/registers.h"
#include "foundation/gate.h"

namespace taviron {

// The classical bits and registers of one circuit, as its gate handles'
// c_if may name them: the same that the OpenQASM writer and the drawer can
// name. It shares the circuit's own register copies, so it stays valid
// when the handles outlive the circuit.
class CircuitConditionTargets : public ConditionTargets {
 public:
  explicit CircuitConditionTargets(std::vector<std::shared_ptr<ClassicalRegister>> registers);

  // A bit of one of the registers; else RunTimeError "Invalid Classical Bit
  // Index: " and the index.
  void RequireClbit(uint64_t clbit) const override;
  // A snapshot of the circuit's own copy of the register object `cr`
  // (own_register.h), wherever the object itself has been placed since;
  // else RunTimeError "Invalid Classical Register: " and its name (or "an
  // unnamed register").
  std::shared_ptr<const ConditionRegisterView> ResolveRegister(
      const ConditionRegisterView& cr) const override;

 private:
  std::vector<std::shared_ptr<ClassicalRegister>> registers_;
};

}  // namespace taviron

#endif
