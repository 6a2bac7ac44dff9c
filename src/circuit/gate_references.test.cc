// Every gate that a method appends, walked from the catalogue and, for the
// composites, from their kinds, against its textbook matrix
// (testing/gate_references.h) at a few angles: the unitary that the
// appended records perform on the gate's operands, in the dense model.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "circuit/append_gate.h"
#include "circuit/gate_methods.h"
#include "circuit/quantum_circuit.h"
#include "circuit/testing/dense_unitary.h"
#include "circuit/testing/gate_references.h"
#include "foundation/composite_kind.h"
#include "foundation/gate_name_table.h"

namespace taviron {

namespace {

using circuit_testing::Angles;
using circuit_testing::GateReference;
using circuit_testing::GateReferences;
using circuit_testing::PhaseRule;
using Operands = std::vector<uint64_t>;

// The catalogue ids that the walk leaves out.
const GateId kIdsNotWalked[] = {
    // Catalogue entries only: the id method appends i, and cx the first cx.
    GateId::kId, GateId::kCXSpare,
    // Not unitary.
    GateId::kMeasure, GateId::kReset,
    // Acting on nothing.
    GateId::kBarrierSpare, GateId::kBarrier,
    // Catalogue entries only: their methods append composites of the same
    // names, walked by kind.
    GateId::kCSwap, GateId::kCCX, GateId::kCCZ,
    // No gate: an entry with no name, and the record that holds a
    // composite's body.
    GateId::kEmpty, GateId::kComposite,
};

// The composite kinds that no method builds.
const CompositeKind kKindsNotWalked[] = {
    CompositeKind::kNone,
    CompositeKind::kCy,  // only a composite that bears the name (a text's gate)
};

// The composites on any number of controls, by their kind's name, which
// take the first operands as the controls and the last as the target: mcx,
// mcp and the rows of the rotations' table.
struct MultiControlledMethod {
  std::string kind;
  size_t parameters;
  void (*append)(QuantumCircuit& circuit, const Angles& a, const Operands& controls,
                 uint64_t target);
};

#define TAVIRON_ROTATION_METHOD(method, Handle, default_label, plan)                        \
  {default_label, 1,                                                                        \
   [](QuantumCircuit& c, const Angles& a, const Operands& controls, uint64_t target) {      \
     c.method(a[0], controls, target);                                                      \
   }},
const MultiControlledMethod kMultiControlledMethods[] = {
    {"mcx", 0,
     [](QuantumCircuit& c, const Angles&, const Operands& controls, uint64_t target) {
       c.mcx(controls, target);
     }},
    {"mcphase", 1,
     [](QuantumCircuit& c, const Angles& a, const Operands& controls, uint64_t target) {
       c.mcp(a[0], controls, target);
     }},
    TAVIRON_MULTI_CONTROLLED_ROTATIONS(TAVIRON_ROTATION_METHOD)};
#undef TAVIRON_ROTATION_METHOD

// mcx hands one to four controls to cx, ccx, c3x and c4x; five reach the
// decomposition of its own.
constexpr size_t kMostControls = 5;

// One way to append a gate: the name of its reference, its numbers of
// operands and parameters, and the call.
struct GateCall {
  std::string name;
  size_t operands;
  size_t parameters;
  std::function<void(QuantumCircuit&, const Operands&, const Angles&)> append;
};

template <class List, class Item>
bool Lists(const List& list, Item item) {
  return std::find(std::begin(list), std::end(list), item) != std::end(list);
}

// Every gate that a method appends: the catalogue's ids by their method,
// then the composites by kind (those on any number of controls with one to
// kMostControls controls). A gate that is neither appended nor listed as
// left out fails here.
std::vector<GateCall> WalkedCalls() {
  std::vector<GateCall> calls;
  for (const GateDescriptor& entry : kGateCatalogue) {
    if (Lists(kIdsNotWalked, entry.id)) continue;
    const std::optional<GateArity> arity = AppendGateArity(entry.id);
    if (!arity) {
      ADD_FAILURE() << "no method appends " << entry.name << " (" << GateNumber(entry.id)
                    << "), nor is it left out of the walk";
      continue;
    }
    const GateId id = entry.id;
    calls.push_back({std::string(entry.name), arity->qubits, arity->parameters,
                     [id](QuantumCircuit& c, const Operands& q, const Angles& a) {
                       AppendGate(c, id, q, a);
                     }});
  }
  for (int k = 0; k <= static_cast<int>(CompositeKind::kMcx); ++k) {
    const auto kind = static_cast<CompositeKind>(k);
    if (Lists(kKindsNotWalked, kind)) continue;
    const std::string name = CompositeKindName(kind);
    if (const std::optional<GateArity> arity = AppendGateArity(kind)) {
      calls.push_back({name, arity->qubits, arity->parameters,
                       [kind](QuantumCircuit& c, const Operands& q, const Angles& a) {
                         AppendGate(c, kind, q, a);
                       }});
      continue;
    }
    const auto method =
        std::find_if(std::begin(kMultiControlledMethods), std::end(kMultiControlledMethods),
                     [&name](const MultiControlledMethod& m) { return m.kind == name; });
    if (method == std::end(kMultiControlledMethods)) {
      ADD_FAILURE() << "no method appends the composite " << name
                    << ", nor is it left out of the walk";
      continue;
    }
    for (size_t controls = 1; controls <= kMostControls; ++controls) {
      calls.push_back({name, controls + 1, method->parameters,
                       [append = method->append](QuantumCircuit& c, const Operands& q,
                                                 const Angles& a) {
                         append(c, a, Operands(q.begin(), q.end() - 1), q.back());
                       }});
    }
  }
  return calls;
}

// The angles of each check: all zero, then a generic, a negative, a
// beyond-2-pi and a zero angle, each in turn in every parameter.
std::vector<Angles> AngleSamples(size_t parameters) {
  if (parameters == 0) return {{}};
  const double values[] = {0.37, -2.1, 7.9, 0.0};
  std::vector<Angles> samples = {Angles(parameters, 0.0)};
  for (size_t s = 0; s < std::size(values); ++s) {
    Angles angles;
    for (size_t k = 0; k < parameters; ++k) angles.push_back(values[(s + k) % std::size(values)]);
    samples.push_back(angles);
  }
  return samples;
}

// Every qubit of a circuit of `count`, in an order other than the qubits'
// own: 1, 2, ..., count - 1, 0.
Operands RotatedOperands(size_t count) {
  Operands operands;
  for (size_t k = 1; k <= count; ++k) operands.push_back(k % count);
  return operands;
}

// The largest entry-wise distance between the unitary and its reference,
// after the global phase that the rule allows is taken out.
double Distance(const MatrixXcd& unitary, const MatrixXcd& reference, PhaseRule phase) {
  if (unitary.rows() != reference.rows() || unitary.cols() != reference.cols()) return INFINITY;
  if (phase == PhaseRule::kExact) return dense_unitary::MaxDistance(unitary, reference);
  Eigen::Index row = 0, column = 0;
  reference.cwiseAbs().maxCoeff(&row, &column);
  const std::complex<double> ratio = unitary(row, column) / reference(row, column);
  return dense_unitary::MaxDistance(unitary, ratio / std::abs(ratio) * reference);
}

// "name(angles) on n qubits".
std::string Text(const GateCall& call, const Angles& angles) {
  std::ostringstream text;
  text << call.name;
  for (size_t k = 0; k < angles.size(); ++k) text << (k ? ", " : "(") << angles[k];
  text << (angles.empty() ? "" : ")") << " on " << call.operands
       << (call.operands == 1 ? " qubit" : " qubits");
  return text.str();
}

// Both matrices, for a gate of one or two operands.
std::string Shown(const MatrixXcd& unitary, const MatrixXcd& reference) {
  if (unitary.rows() > 4) return "";
  std::ostringstream text;
  text << "\n" << unitary << "\nreference\n" << reference;
  return text.str();
}

TEST(GateReferencesTest, EveryGateAgainstItsTextbookReference) {
  std::set<std::string> referenced;
  for (const GateCall& call : WalkedCalls()) {
    const auto found = GateReferences().find(call.name);
    if (found == GateReferences().end()) {
      ADD_FAILURE() << "no reference matrix for " << call.name;
      continue;
    }
    referenced.insert(call.name);
    const GateReference& reference = found->second;
    const Operands operands = RotatedOperands(call.operands);
    for (const Angles& angles : AngleSamples(call.parameters)) {
      QuantumCircuit circuit(static_cast<int32_t>(call.operands), 0);
      call.append(circuit, operands, angles);
      ASSERT_EQ(circuit.gates().size(), 1u) << call.name;
      const MatrixXcd unitary = dense_unitary::OperandsUnitary(circuit.gates(), operands);
      const MatrixXcd expected = reference.matrix(angles, static_cast<int>(call.operands));
      const double distance = Distance(unitary, expected, reference.phase);
      EXPECT_LT(distance, 1e-12) << Text(call, angles) << " differs from its reference by "
                                 << distance << Shown(unitary, expected);
    }
  }
  for (const auto& [name, reference] : GateReferences()) {
    EXPECT_EQ(referenced.count(name), 1u) << name << " has a reference matrix but no gate";
  }
}

}  // namespace

}  // namespace taviron
