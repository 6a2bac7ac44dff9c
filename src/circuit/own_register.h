#ifndef TAVIRON_CIRCUIT_OWN_REGISTER_H
#define TAVIRON_CIRCUIT_OWN_REGISTER_H

#include <memory>
#include <string>
#include <vector>

#include "circuit/registers.h"
#include "foundation/exceptions.h"

namespace taviron {

// The one way a circuit reads a register object that a caller gives it (a
// gate method's register or qubit-list operand, reset, barrier, c_if): as
// the circuit's own copy of that register, found by the object's identity.
// The circuit's copy holds the place that the circuit's own register set-up
// gave the register, which nothing done to the caller's object afterwards
// (another circuit built from it, its release) changes.

// The text of a refusal: "Invalid Quantum Register: r is not a quantum
// register of the circuit" (the name, or "an unnamed register").
std::string ForeignRegisterMessage(const QuantumRegister& reg);
std::string ForeignRegisterMessage(const AncillaRegister& reg);
std::string ForeignRegisterMessage(const ClassicalRegister& reg);
std::string ForeignClassicalRegisterMessage(const std::string& name);

// The register of `own` that `given` stands for, or null when the circuit
// was not built from it. A register object that the circuit was built from
// twice stands for its later copy, whose place the object then shows.
template <class Register>
const Register* FindOwnRegister(const std::vector<std::shared_ptr<Register>>& own,
                                const Register& given) {
  for (auto it = own.rbegin(); it != own.rend(); ++it) {
    if ((*it)->identity() == given.identity()) return it->get();
  }
  return nullptr;
}

// FindOwnRegister, refusing a register the circuit was not built from with
// RunTimeError (ForeignRegisterMessage).
template <class Register>
const Register& RequireOwnRegister(const std::vector<std::shared_ptr<Register>>& own,
                                   const Register& given) {
  const Register* found = FindOwnRegister(own, given);
  if (found == nullptr) throw RunTimeError(ForeignRegisterMessage(given));
  return *found;
}

}  // namespace taviron

#endif
