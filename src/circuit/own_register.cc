/*
 * Builds the refusal text for a register the circuit was not built from. It gives each register
 * kind an OwnRegister lookup that searches the circuit's matching list of its own copies and
 * throws RunTimeError with that text when no copy matches.
 */
#include "circuit/own_register.h"

#include "circuit/quantum_circuit.h"

namespace taviron {

namespace {

// "Invalid <Kind> Register: <name> is not <a kind> register of the circuit".
std::string Refusal(const char* kind, const char* a_kind, const std::string& name) {
  // An empty name reads as "an unnamed register", for example "Invalid Ancilla Register: an
  // unnamed register is not an ancilla register of the circuit".
  return std::string("Invalid ") + kind + " Register: " +
         (name.empty() ? std::string("an unnamed register") : name) + " is not " + a_kind +
         " register of the circuit";
}

}  // namespace

std::string ForeignRegisterMessage(const QuantumRegister& reg) {
  return Refusal("Quantum", "a quantum", reg.name);
}

std::string ForeignRegisterMessage(const AncillaRegister& reg) {
  return Refusal("Ancilla", "an ancilla", reg.name);
}

std::string ForeignRegisterMessage(const ClassicalRegister& reg) {
  // Goes through the name-only form, so both classical refusals have one text.
  return ForeignClassicalRegisterMessage(reg.name);
}

std::string ForeignClassicalRegisterMessage(const std::string& name) {
  return Refusal("Classical", "a classical", name);
}

const QuantumRegister& QuantumCircuit::OwnRegister(const QuantumRegister& reg) const {
  return RequireOwnRegister(quantum_registers_, reg);
}

const AncillaRegister& QuantumCircuit::OwnRegister(const AncillaRegister& reg) const {
  return RequireOwnRegister(ancilla_registers_, reg);
}

const ClassicalRegister& QuantumCircuit::OwnRegister(const ClassicalRegister& reg) const {
  return RequireOwnRegister(classical_registers_, reg);
}

}  // namespace taviron
