#include "simulator/gate_dispatch.h"

#include <array>

#include "foundation/gate_name_table.h"

namespace taviron {

namespace {

constexpr double kHalfSqrt2 = 0.7071067811865476;
constexpr size_t kIdCount = static_cast<size_t>(GateNumber(kLastGateId)) + 1;

// What the engine does with a record of one id, alone and as a two-site
// update, and the wires that action works on: 0 for any number (a barrier,
// a composite), kAnyRecord for an id that no method appends, whose records
// only a test makes.
struct SimulatorAction {
  GateDispatch gate;
  PairAction pair;
  size_t wires;
};

constexpr size_t kAnyRecord = ~size_t{0};

constexpr GateDispatch kByMatrix{GateAction::kByQubitCount, {}};
// A two-qubit gate without a shortcut of its own: its 4 x 4 matrix.
constexpr SimulatorAction kMatrixAction{kByMatrix, PairAction::kGeneral, 2};

// A one-qubit action: a two-qubit record of it only brings its qubits
// together.
constexpr SimulatorAction OneQubit(GateAction action) {
  return {{action, {}}, PairAction::kNone, 1};
}
constexpr SimulatorAction PhaseBlockOne(double re, double im) {
  return {{GateAction::kPhaseBlockOne, {re, im}}, PairAction::kNone, 1};
}
constexpr SimulatorAction PairShortcut(PairAction pair) { return {kByMatrix, pair, 2}; }
// An action on a record of any number of qubits.
constexpr SimulatorAction AnyWires(GateAction action) {
  return {{action, {}}, PairAction::kNone, 0};
}
// The action of an id that no method appends (the catalogue's own entries).
constexpr SimulatorAction NoMethodAppends(SimulatorAction action) {
  action.wires = kAnyRecord;
  return action;
}

// The switch names every id and has no default (-Werror=switch), so a gate
// added to GateId does not compile until it is given its action here: a
// two-qubit gate without a shortcut takes kMatrixAction. The static_assert
// below holds each action to the qubits that the catalogue gives its gate.
constexpr SimulatorAction ActionOf(GateId id) {
  switch (id) {
    case GateId::kX:
      return OneQubit(GateAction::kExchangeBlocks);
    case GateId::kT:
      return PhaseBlockOne(kHalfSqrt2, kHalfSqrt2);
    case GateId::kS:
      return PhaseBlockOne(0.0, 1.0);
    case GateId::kTdg:
      return PhaseBlockOne(kHalfSqrt2, -kHalfSqrt2);
    case GateId::kSdg:
      return PhaseBlockOne(0.0, -1.0);
    case GateId::kI:
    case GateId::kId:
    case GateId::kU0:
      return OneQubit(GateAction::kNothing);
    case GateId::kBarrierSpare:
    case GateId::kBarrier:
      return AnyWires(GateAction::kNothing);
    case GateId::kMeasure:
      return OneQubit(GateAction::kMeasure);
    case GateId::kReset:
      return OneQubit(GateAction::kReset);
    case GateId::kComposite:
      return AnyWires(GateAction::kComposite);
    case GateId::kH:
    case GateId::kSX:
    case GateId::kSXdg:
    case GateId::kP:
    case GateId::kR:
    case GateId::kRV:
    case GateId::kRX:
    case GateId::kRY:
    case GateId::kRZ:
    case GateId::kU:
    case GateId::kU1:
    case GateId::kU2:
    case GateId::kY:
    case GateId::kZ:
      return OneQubit(GateAction::kByQubitCount);
    case GateId::kNone:
    case GateId::kCXSpare:
    case GateId::kCSwap:
    case GateId::kCCX:
    case GateId::kCCZ:
      return NoMethodAppends(OneQubit(GateAction::kByQubitCount));
    case GateId::kEmpty:
      return NoMethodAppends(kMatrixAction);
    case GateId::kCX:
      return PairShortcut(PairAction::kControlledExchange);
    case GateId::kCZ:
      return PairShortcut(PairAction::kNegateBoth);
    case GateId::kSwap:
      return PairShortcut(PairAction::kExchangeMiddle);
    case GateId::kCU1:
      return PairShortcut(PairAction::kPhaseBoth);  // its matrix holds the angle
    case GateId::kCY:
    case GateId::kCH:
    case GateId::kCP:
    case GateId::kCRX:
    case GateId::kCRY:
    case GateId::kCRZ:
    case GateId::kCS:
    case GateId::kCSdg:
    case GateId::kCSX:
    case GateId::kCU:
    case GateId::kCU3:
    case GateId::kDCX:
    case GateId::kECR:
    case GateId::kISwap:
    case GateId::kRXX:
    case GateId::kRYY:
    case GateId::kRZX:
    case GateId::kRZZ:
      return kMatrixAction;
  }
  return kMatrixAction;
}

constexpr bool EveryActionWorksOnItsGatesWires() {
  for (const GateDescriptor& entry : kGateCatalogue) {
    const size_t wires = ActionOf(entry.id).wires;
    if (wires == kAnyRecord ? !entry.method.empty() : wires != entry.qubits) return false;
  }
  return true;
}
static_assert(EveryActionWorksOnItsGatesWires(),
              "each gate's action works on as many qubits as the catalogue gives the gate, "
              "and only a gate that no method appends goes without");

size_t Slot(GateId id) { return static_cast<size_t>(GateNumber(id)); }

// A fresh record's kNone has a slot too.
bool InCatalogueRange(GateId id) { return id == GateId::kNone || InGateCatalogue(id); }

// Both tables spread over every id once, so a lookup is one index. Made
// by the compiler: a run never makes it, so no fork can catch it half made.
struct DispatchIndex {
  std::array<GateDispatch, kIdCount> gates{};
  std::array<PairAction, kIdCount> pairs{};

  constexpr DispatchIndex() {
    for (size_t slot = 0; slot < kIdCount; ++slot) {
      const auto id = static_cast<GateId>(slot);
      gates[slot] = ActionOf(id).gate;
      pairs[slot] = ActionOf(id).pair;
    }
  }
};

constexpr DispatchIndex kIndex;

}  // namespace

const GateDispatch& LookupGateDispatch(GateId gate_type) {
  if (!InCatalogueRange(gate_type)) return kByMatrix;
  return kIndex.gates[Slot(gate_type)];
}

PairAction LookupPairAction(GateId gate_type) {
  if (!InCatalogueRange(gate_type)) return PairAction::kNone;
  return kIndex.pairs[Slot(gate_type)];
}

}  // namespace taviron
