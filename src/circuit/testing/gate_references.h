#ifndef TAVIRON_CIRCUIT_TESTING_GATE_REFERENCES_H
#define TAVIRON_CIRCUIT_TESTING_GATE_REFERENCES_H

// Test-only: the textbook matrix of every gate that a method appends, by the
// gate's catalogue name (or, for a composite, its kind's name), written from
// the gate's formula with reference_matrices.h and nothing of the gate
// tables. The matrix indexes the basis with the gate's first operand as the
// low bit. GateReferencesTest walks the gate methods against this table, so a
// gate added without a row here fails with "no reference matrix for <name>".

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "circuit/testing/reference_matrices.h"

namespace taviron {

namespace circuit_testing {

using Angles = std::vector<double>;

// How a gate's unitary must agree with its reference. Every gate of the
// table is kExact: none is defined only up to a global phase (rccx and rc3x
// differ from the Toffoli and the triple-controlled X by relative phases,
// which their references hold).
enum class PhaseRule {
  kExact,            // entry by entry
  kUpToGlobalPhase,  // the gate is defined only up to a global phase
};

struct GateReference {
  PhaseRule phase;
  // The matrix at the gate's parameters `a` (in the order its record holds
  // them), over `n` operands; only a gate on any number of controls reads n.
  Eigen::MatrixXcd (*matrix)(const Angles& a, int n);
};

// One reference formula, reading the parameters `a` and the operand count `n`.
#define TAVIRON_REFERENCE(formula)                                                  \
  []([[maybe_unused]] const Angles& a, [[maybe_unused]] int n) -> Eigen::MatrixXcd { \
    using namespace reference_matrices;                                             \
    return formula;                                                                 \
  }

inline const std::map<std::string, GateReference>& GateReferences() {
  constexpr PhaseRule kExact = PhaseRule::kExact;
  constexpr double kPi = 3.141592653589793;
  static const std::map<std::string, GateReference> references = {
      // One operand.
      {"h", {kExact, TAVIRON_REFERENCE(Hadamard())}},
      {"x", {kExact, TAVIRON_REFERENCE(PauliX())}},
      {"y", {kExact, TAVIRON_REFERENCE(PauliY())}},
      {"z", {kExact, TAVIRON_REFERENCE(PauliZ())}},
      {"i", {kExact, TAVIRON_REFERENCE(PauliI())}},
      {"s", {kExact, TAVIRON_REFERENCE(P0() + kI * P1())}},
      {"sdg", {kExact, TAVIRON_REFERENCE(P0() - kI * P1())}},
      {"t", {kExact, TAVIRON_REFERENCE(P0() + E(kPi / 4) * P1())}},
      {"tdg", {kExact, TAVIRON_REFERENCE(P0() + E(-kPi / 4) * P1())}},
      {"sx", {kExact, TAVIRON_REFERENCE(SqrtX())}},
      {"sxdg", {kExact, TAVIRON_REFERENCE(SqrtX().adjoint())}},
      {"p", {kExact, TAVIRON_REFERENCE(Phase(a[0]))}},
      {"u1", {kExact, TAVIRON_REFERENCE(Phase(a[0]))}},
      // u0 waits: the identity whatever its angle.
      {"u0", {kExact, TAVIRON_REFERENCE(PauliI())}},
      {"rx", {kExact, TAVIRON_REFERENCE(PauliExp(a[0], PauliX()))}},
      {"ry", {kExact, TAVIRON_REFERENCE(PauliExp(a[0], PauliY()))}},
      {"rz", {kExact, TAVIRON_REFERENCE(PauliExp(a[0], PauliZ()))}},
      // A rotation by theta about the axis (cos phi, sin phi, 0).
      {"r", {kExact, TAVIRON_REFERENCE(PauliExp(a[0], std::cos(a[1]) * PauliX() +
                                                          std::sin(a[1]) * PauliY()))}},
      // A rotation by |v| about v = (vx, vy, vz).
      {"rv", {kExact, TAVIRON_REFERENCE(
                          std::hypot(a[0], a[1], a[2]) == 0
                              ? PauliI()
                              : PauliExp(std::hypot(a[0], a[1], a[2]),
                                         (a[0] * PauliX() + a[1] * PauliY() + a[2] * PauliZ()) /
                                             std::hypot(a[0], a[1], a[2])))}},
      {"u", {kExact, TAVIRON_REFERENCE(U(a[0], a[1], a[2]))}},
      {"u2", {kExact, TAVIRON_REFERENCE(U(kPi / 2, a[0], a[1]))}},
      // Two operands; a controlled gate's control is the first.
      {"cx", {kExact, TAVIRON_REFERENCE(Controlled(PauliX()))}},
      {"cy", {kExact, TAVIRON_REFERENCE(Controlled(PauliY()))}},
      {"cz", {kExact, TAVIRON_REFERENCE(Controlled(PauliZ()))}},
      {"ch", {kExact, TAVIRON_REFERENCE(Controlled(Hadamard()))}},
      {"cs", {kExact, TAVIRON_REFERENCE(Controlled(P0() + kI * P1()))}},
      {"csdg", {kExact, TAVIRON_REFERENCE(Controlled(P0() - kI * P1()))}},
      {"csx", {kExact, TAVIRON_REFERENCE(Controlled(SqrtX()))}},
      {"cp", {kExact, TAVIRON_REFERENCE(Controlled(Phase(a[0])))}},
      // Its record holds the angle itself in (3, 3), which the engine and the
      // dense model read as this phase.
      {"cu1", {kExact, TAVIRON_REFERENCE(Controlled(Phase(a[0])))}},
      {"crx", {kExact, TAVIRON_REFERENCE(Controlled(PauliExp(a[0], PauliX())))}},
      {"cry", {kExact, TAVIRON_REFERENCE(Controlled(PauliExp(a[0], PauliY())))}},
      {"crz", {kExact, TAVIRON_REFERENCE(Controlled(PauliExp(a[0], PauliZ())))}},
      {"cu3", {kExact, TAVIRON_REFERENCE(Controlled(U(a[0], a[1], a[2])))}},
      // cu's fourth angle is the phase of the controlled operation.
      {"cu", {kExact, TAVIRON_REFERENCE(Controlled(E(a[3]) * U(a[0], a[1], a[2])))}},
      {"swap", {kExact, TAVIRON_REFERENCE(Swap())}},
      // cx from the first operand, then cx from the second.
      {"dcx", {kExact, TAVIRON_REFERENCE((Kron(P0(), PauliI()) + Kron(P1(), PauliX())) *
                                         Controlled(PauliX()))}},
      // (IX - XY) / sqrt(2): X on the first operand, minus Y on the first
      // with X on the second.
      {"ecr", {kExact, TAVIRON_REFERENCE((Kron(PauliI(), PauliX()) - Kron(PauliX(), PauliY())) /
                                         std::sqrt(2.0))}},
      {"iswap", {kExact, TAVIRON_REFERENCE(0.5 * (MatrixXcd::Identity(4, 4) +
                                                  Kron(PauliZ(), PauliZ())) +
                                           0.5 * kI *
                                               (Kron(PauliX(), PauliX()) +
                                                Kron(PauliY(), PauliY())))}},
      {"rxx", {kExact, TAVIRON_REFERENCE(PauliExp(a[0], Kron(PauliX(), PauliX())))}},
      {"ryy", {kExact, TAVIRON_REFERENCE(PauliExp(a[0], Kron(PauliY(), PauliY())))}},
      {"rzz", {kExact, TAVIRON_REFERENCE(PauliExp(a[0], Kron(PauliZ(), PauliZ())))}},
      // Z on the first operand, X on the second.
      {"rzx", {kExact, TAVIRON_REFERENCE(PauliExp(a[0], Kron(PauliX(), PauliZ())))}},
      // Three and more operands: controls first, then the target (cswap:
      // the control, then the two exchanged operands).
      {"ccx", {kExact, TAVIRON_REFERENCE(Controlled(PauliX(), 2))}},
      {"ccz", {kExact, TAVIRON_REFERENCE(Controlled(PauliZ(), 2))}},
      {"cswap", {kExact, TAVIRON_REFERENCE(Kron(Swap(), P1()) +
                                           Kron(MatrixXcd::Identity(4, 4), P0()))}},
      {"c3x", {kExact, TAVIRON_REFERENCE(Controlled(PauliX(), 3))}},
      {"c4x", {kExact, TAVIRON_REFERENCE(Controlled(PauliX(), 4))}},
      {"c3sqrtx", {kExact, TAVIRON_REFERENCE(Controlled(SqrtX(), 3))}},
      // The Toffoli up to relative phases of its defining circuit (h, t, cx
      // from the second control, tdg, cx from the first, t, cx from the
      // second, tdg, h on the target): Z on the target when only the first
      // control is 1, Y when both are.
      {"rccx", {kExact, TAVIRON_REFERENCE(Kron(PauliI(), P0(), P0()) + Kron(PauliZ(), P0(), P1()) +
                                          Kron(PauliI(), P1(), P0()) +
                                          Kron(PauliY(), P1(), P1()))}},
      // The triple-controlled X up to relative phases of its defining
      // circuit: iZ on the target when the first two controls are 1 and the
      // third is 0, iY when all three are 1.
      {"rc3x", {kExact, TAVIRON_REFERENCE(MatrixXcd::Identity(16, 16) -
                                          Kron(PauliI(), PauliI(), P1(), P1()) +
                                          Kron(kI * PauliZ(), P0(), P1(), P1()) +
                                          Kron(kI * PauliY(), P1(), P1(), P1()))}},
      // Any number of controls: the n - 1 first operands.
      {"mcx", {kExact, TAVIRON_REFERENCE(Controlled(PauliX(), n - 1))}},
      {"mcphase", {kExact, TAVIRON_REFERENCE(Controlled(Phase(a[0]), n - 1))}},
      {"mcrx", {kExact, TAVIRON_REFERENCE(Controlled(PauliExp(a[0], PauliX()), n - 1))}},
      {"mcry", {kExact, TAVIRON_REFERENCE(Controlled(PauliExp(a[0], PauliY()), n - 1))}},
      // Defined here as the multi-controlled phase diag(1, e^(i lambda))
      // (quantum_circuit.h), not the controlled exp(-i lambda/2 Z).
      {"mcrz", {kExact, TAVIRON_REFERENCE(Controlled(Phase(a[0]), n - 1))}},
  };
  return references;
}

#undef TAVIRON_REFERENCE

}  // namespace circuit_testing

}  // namespace taviron

#endif
