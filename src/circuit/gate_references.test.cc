// Every gate method, walked from the methods that gate_index.txt names (the
// catalogue's and every form that the tables generate), from the composite
// kinds and from the aliases written out beside the tables, against the
// textbook matrix of the gate it appends (testing/gate_references.h) at a
// few angles: the unitary that the appended records perform on the
// method's operands, in the dense model. An alias (u3, cnot, toffoli, ...)
// is held to its target's reference, so one that passes its arguments on
// in another order fails.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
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

// The methods of the index that the walk leaves out: not unitary, or
// acting on nothing.
const char* const kMethodsNotWalked[] = {"measure", "reset", "barrier"};

// The table methods whose record no catalogue entry names them for: the
// gate each appends.
const std::pair<const char*, const char*> kTableAliases[] = {{"u3", "u"}};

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

// One way to append a gate: the method (or composite kind) called, the
// name of the reference it must perform, its numbers of operands and
// parameters, and the call, on a circuit built from one register of the
// operands' qubits.
struct GateCall {
  std::string method;
  std::string reference;
  size_t operands;
  size_t parameters;
  std::function<void(QuantumCircuit&, const QuantumRegister&, const Operands&, const Angles&)> append;
};

// What a table's method is called with: its doubles from the angles, its
// qubits from the operands (a list form takes them all, a register form
// the register), and an empty label.
struct CallArguments {
  const Operands& qubits;
  const Angles& angles;
  const QuantumRegister& reg;
};

template <typename Parameter>
decltype(auto) Argument(const CallArguments& call, size_t index, size_t doubles) {
  using Plain = std::remove_cv_t<std::remove_reference_t<Parameter>>;
  if constexpr (std::is_same_v<Plain, double>) {
    return call.angles.at(index);
  } else if constexpr (std::is_same_v<Plain, uint64_t>) {
    return call.qubits.at(index - doubles);
  } else if constexpr (std::is_same_v<Plain, std::vector<int64_t>>) {
    return std::vector<int64_t>(call.qubits.begin(), call.qubits.end());
  } else if constexpr (std::is_same_v<Plain, QuantumRegister>) {
    return (call.reg);
  } else {
    static_assert(std::is_same_v<Plain, std::string>, "a gate method ends with its label");
    return std::string();
  }
}

template <typename Handle, typename... Parameters>
constexpr size_t CountOf(std::unique_ptr<Handle> (QuantumCircuit::*)(Parameters...), bool doubles) {
  return doubles ? (size_t{0} + ... + std::is_same_v<std::decay_t<Parameters>, double>)
                 : (size_t{0} + ... + std::is_same_v<std::decay_t<Parameters>, uint64_t>);
}

template <auto Method, typename Handle, typename... Parameters, size_t... I>
void CallWith(std::unique_ptr<Handle> (QuantumCircuit::*)(Parameters...), QuantumCircuit& circuit,
              const CallArguments& call, std::index_sequence<I...>) {
  (circuit.*Method)(Argument<Parameters>(call, I, CountOf(Method, true))...);
}

template <typename Handle, typename... Parameters>
constexpr auto ParameterIndices(std::unique_ptr<Handle> (QuantumCircuit::*)(Parameters...)) {
  return std::index_sequence_for<Parameters...>();
}

// A call of a method whose parameters are its doubles, then its qubits (a
// list of them, or a register: one qubit), then a label.
template <auto Method>
GateCall MethodCall(std::string method, std::string reference) {
  return {std::move(method), std::move(reference), std::max<size_t>(CountOf(Method, false), 1),
          CountOf(Method, true),
          [](QuantumCircuit& c, const QuantumRegister& reg, const Operands& q, const Angles& a) {
            CallWith<Method>(Method, c, CallArguments{q, a, reg}, ParameterIndices(Method));
          }};
}

std::string CatalogueName(GateId id) { return std::string(GateDescriptorOf(id).name); }

// The catalogue name of the gate whose method is `method`, else the target
// of a table alias; empty for neither.
std::string TargetOf(const std::string& method) {
  for (const GateDescriptor& entry : kGateCatalogue) {
    if (entry.method == method) return std::string(entry.name);
  }
  for (const auto& [alias, target] : kTableAliases) {
    if (method == alias) return target;
  }
  return "";
}

using QC = QuantumCircuit;

// Every method that the gate tables generate, each form, by name: a row
// with a gate id performs that gate's reference, a computed one-qubit row
// the gate of its name or its alias's target. The multi-controlled
// rotations are walked with their composite kinds.
std::map<std::string, GateCall> TableMethodCalls() {
  std::map<std::string, GateCall> calls;
  const auto add = [&calls](GateCall call) { calls.emplace(call.method, std::move(call)); };
#define TAVIRON_WALK_FORMS(method, target)                                    \
  add(MethodCall<&QC::method>(#method, target));                               \
  add(MethodCall<&QC::method##_list>(#method "_list", target));                \
  add(MethodCall<&QC::method##_register>(#method "_register", target));
#define TAVIRON_WALK_CONSTANT(method, appender, id, matrix, Handle, names, doc) \
  TAVIRON_WALK_FORMS(method, CatalogueName(GateId::id))
  TAVIRON_CONSTANT_ONE_QUBIT_GATES(TAVIRON_WALK_CONSTANT)
#undef TAVIRON_WALK_CONSTANT
#define TAVIRON_WALK_COMPUTED(method, appender, Handle, parameters, arguments, names, doc) \
  TAVIRON_WALK_FORMS(method, TargetOf(#method))
  TAVIRON_COMPUTED_ONE_QUBIT_GATES(TAVIRON_WALK_COMPUTED)
#undef TAVIRON_WALK_COMPUTED
#undef TAVIRON_WALK_FORMS
#define TAVIRON_WALK_TWO_QUBIT(method, id, Handle, shape, doc, matrix) \
  add(MethodCall<&QC::method>(#method, CatalogueName(GateId::id)));
  TAVIRON_TWO_QUBIT_GATE_METHODS(TAVIRON_WALK_TWO_QUBIT)
#undef TAVIRON_WALK_TWO_QUBIT
  return calls;
}

// The rotations on any number of controls, walked by kind.
const std::set<std::string>& RotationMethods() {
#define TAVIRON_ROTATION_NAME(method, Handle, default_label, plan) #method,
  static const std::set<std::string> names = {TAVIRON_MULTI_CONTROLLED_ROTATIONS(TAVIRON_ROTATION_NAME)};
#undef TAVIRON_ROTATION_NAME
  return names;
}

// The gate methods that gate_index.txt names: the catalogue's and those
// that the tables generate.
std::set<std::string> IndexedMethods() {
  const std::string source = __FILE__;
  const std::string path = source.substr(0, source.rfind('/') + 1) + "gate_index.txt";
  std::ifstream index(path);
  EXPECT_TRUE(index) << path << " is missing";
  std::set<std::string> methods;
  const std::string prefix = "QuantumCircuit::";
  std::string line;
  while (std::getline(index, line)) {
    if (line.rfind("gate ", 0) != 0 && line.rfind(prefix, 0) != 0) continue;
    const size_t start = line.find(prefix);
    if (start == std::string::npos) continue;
    const size_t end = line.find('(', start);
    methods.insert(line.substr(start + prefix.size(), end - start - prefix.size()));
  }
  return methods;
}

// The aliases written out beside the tables, each called as its target is:
// toffoli is ccx, fredkin cswap, rc3x rcccx (the composite rc3x), mct mcx.
std::vector<GateCall> WrittenOutAliasCalls() {
  std::vector<GateCall> calls = {MethodCall<&QC::toffoli>("toffoli", "ccx"),
                                 MethodCall<&QC::fredkin>("fredkin", "cswap"),
                                 MethodCall<&QC::rc3x>("rc3x", "rc3x")};
  for (size_t controls = 1; controls <= kMostControls; ++controls) {
    calls.push_back({"mct", "mcx", controls + 1, 0,
                     [](QuantumCircuit& c, const QuantumRegister&, const Operands& q, const Angles&) {
                       c.mct(Operands(q.begin(), q.end() - 1), q.back());
                     }});
  }
  return calls;
}

template <class List, class Item>
bool Lists(const List& list, Item item) {
  return std::find(std::begin(list), std::end(list), item) != std::end(list);
}

// Every gate method: those of the index, then the composites by kind
// (those on any number of controls with one to kMostControls controls),
// then the aliases written out. A method of the index that the walk cannot
// call, or whose gate it cannot name, fails here.
std::vector<GateCall> WalkedCalls() {
  std::vector<GateCall> calls;
  const std::map<std::string, GateCall> table_calls = TableMethodCalls();
  for (const std::string& method : IndexedMethods()) {
    if (Lists(kMethodsNotWalked, method) || RotationMethods().count(method) > 0) continue;
    const auto found = table_calls.find(method);
    if (found == table_calls.end()) {
      ADD_FAILURE() << "gate_index.txt names QuantumCircuit::" << method
                    << ", which no table of gate methods makes, nor is it left out of the walk";
      continue;
    }
    if (found->second.reference.empty()) {
      ADD_FAILURE() << "QuantumCircuit::" << method
                    << " appends no catalogue gate of its name; name its gate in kTableAliases";
      continue;
    }
    calls.push_back(found->second);
  }
  for (int k = 0; k <= static_cast<int>(CompositeKind::kMcx); ++k) {
    const auto kind = static_cast<CompositeKind>(k);
    if (Lists(kKindsNotWalked, kind)) continue;
    const std::string name = CompositeKindName(kind);
    if (const std::optional<GateArity> arity = AppendGateArity(kind)) {
      calls.push_back({name, name, arity->qubits, arity->parameters,
                       [kind](QuantumCircuit& c, const QuantumRegister&, const Operands& q, const Angles& a) {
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
      calls.push_back({name, name, controls + 1, method->parameters,
                       [append = method->append](QuantumCircuit& c, const QuantumRegister&,
                                                 const Operands& q, const Angles& a) {
                         append(c, a, Operands(q.begin(), q.end() - 1), q.back());
                       }});
    }
  }
  const std::vector<GateCall> aliases = WrittenOutAliasCalls();
  calls.insert(calls.end(), aliases.begin(), aliases.end());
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

// "method(angles) on n qubits".
std::string Text(const GateCall& call, const Angles& angles) {
  std::ostringstream text;
  text << call.method;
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
    const auto found = GateReferences().find(call.reference);
    if (found == GateReferences().end()) {
      ADD_FAILURE() << "no reference matrix for " << call.reference;
      continue;
    }
    referenced.insert(call.reference);
    const GateReference& reference = found->second;
    const Operands operands = RotatedOperands(call.operands);
    for (const Angles& angles : AngleSamples(call.parameters)) {
      QuantumRegister qubits(static_cast<int32_t>(call.operands), "q");
      QuantumCircuit circuit(std::vector<RegisterArgument>{&qubits});
      call.append(circuit, qubits, operands, angles);
      ASSERT_EQ(circuit.gates().size(), 1u) << call.method;
      const MatrixXcd unitary = dense_unitary::OperandsUnitary(circuit.gates(), operands);
      const MatrixXcd expected = reference.matrix(angles, static_cast<int>(call.operands));
      const double distance = Distance(unitary, expected, reference.phase);
      EXPECT_LT(distance, 1e-12) << Text(call, angles) << " differs from the reference of "
                                 << call.reference << " by " << distance << Shown(unitary, expected);
    }
  }
  for (const auto& [name, reference] : GateReferences()) {
    EXPECT_EQ(referenced.count(name), 1u) << name << " has a reference matrix but no gate";
  }
}

}  // namespace

}  // namespace taviron
