// One row per gate method; the qubit and parameter counts of each row come
// from the method's own signature, so they cannot drift from it.

#include "circuit/append_gate.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "circuit/gate_methods.h"
#include "circuit/quantum_circuit.h"
#include "foundation/gate_name_table.h"

namespace taviron {

namespace {

using Qubits = std::vector<uint64_t>;
using Parameters = std::vector<double>;

// Whether the arguments are the gate's doubles first, then its qubits, then
// one label: the shape of every gate method called here.
template <class... Arguments>
constexpr bool IsGateMethodShape() {
  constexpr size_t count = sizeof...(Arguments);
  constexpr bool is_double[] = {std::is_same_v<Arguments, double>..., false};
  constexpr bool is_qubit[] = {std::is_same_v<Arguments, uint64_t>..., false};
  constexpr bool is_label[] = {std::is_same_v<Arguments, std::string>..., false};
  size_t k = 0;
  while (k < count && is_double[k]) ++k;
  while (k < count && is_qubit[k]) ++k;
  return k + 1 == count && is_label[k];
}

template <class Method>
struct MethodShape;

template <class Handle, class... Arguments>
struct MethodShape<std::unique_ptr<Handle> (QuantumCircuit::*)(Arguments...)> {
  static_assert(std::is_base_of_v<Gate, Handle>, "a gate method returns a gate handle");
  static constexpr std::string_view kHandle = Handle::kClassName;
  static_assert(IsGateMethodShape<Arguments...>(),
                "a gate method takes its doubles, then its qubits, then a label");
  static constexpr size_t kParameters = (size_t{0} + ... + std::is_same_v<Arguments, double>);
  static constexpr size_t kQubits = (size_t{0} + ... + std::is_same_v<Arguments, uint64_t>);
};

template <auto Method, size_t... P, size_t... Q>
std::unique_ptr<Gate> CallWith(QuantumCircuit& circuit, const Qubits& qubits,
                               const Parameters& parameters, std::index_sequence<P...>,
                               std::index_sequence<Q...>) {
  return (circuit.*Method)(parameters[P]..., qubits[Q]..., std::string());
}

template <auto Method>
std::unique_ptr<Gate> Call(QuantumCircuit& circuit, const Qubits& qubits,
                           const Parameters& parameters) {
  using Shape = MethodShape<decltype(Method)>;
  return CallWith<Method>(circuit, qubits, parameters,
                          std::make_index_sequence<Shape::kParameters>(),
                          std::make_index_sequence<Shape::kQubits>());
}

struct MethodRow {
  GateId gate;              // kComposite for a composite
  CompositeKind composite;  // kNone for any other gate
  GateArity arity;
  std::string_view method;  // the method called
  std::string_view handle;  // the class of the handle it returns
  std::unique_ptr<Gate> (*call)(QuantumCircuit&, const Qubits&, const Parameters&);
};

template <auto Method>
constexpr MethodRow Row(std::string_view method, GateId gate) {
  using Shape = MethodShape<decltype(Method)>;
  return {gate,   CompositeKind::kNone, {Shape::kQubits, Shape::kParameters},
          method, Shape::kHandle,       &Call<Method>};
}

template <auto Method>
constexpr MethodRow Row(std::string_view method, CompositeKind composite) {
  MethodRow row = Row<Method>(method, GateId::kComposite);
  row.composite = composite;
  return row;
}

using QC = QuantumCircuit;

#define TAVIRON_ROW(method, id) Row<&QC::method>(#method, GateId::id)
constexpr MethodRow kMethodRows[] = {
    TAVIRON_ROW(h, kH),
    TAVIRON_ROW(x, kX),
    TAVIRON_ROW(i, kI),
    TAVIRON_ROW(t, kT),
    TAVIRON_ROW(s, kS),
    TAVIRON_ROW(tdg, kTdg),
    TAVIRON_ROW(sdg, kSdg),
    TAVIRON_ROW(sx, kSX),
    TAVIRON_ROW(sxdg, kSXdg),
    TAVIRON_ROW(y, kY),
    TAVIRON_ROW(z, kZ),
    TAVIRON_ROW(reset, kReset),
    TAVIRON_ROW(p, kP),
    TAVIRON_ROW(r, kR),
    TAVIRON_ROW(rv, kRV),
    TAVIRON_ROW(rx, kRX),
    TAVIRON_ROW(ry, kRY),
    TAVIRON_ROW(rz, kRZ),
    TAVIRON_ROW(u, kU),
    TAVIRON_ROW(u0, kU0),
    TAVIRON_ROW(u1, kU1),
    TAVIRON_ROW(u2, kU2),
// The two-qubit methods; of cx and cnot, which append the same gate, the
// first row (cx) answers.
#define TAVIRON_TWO_QUBIT_GATE_ROW(method, id, Handle, shape, doc, matrix) \
    TAVIRON_ROW(method, id),
    TAVIRON_TWO_QUBIT_GATE_METHODS(TAVIRON_TWO_QUBIT_GATE_ROW)
#undef TAVIRON_TWO_QUBIT_GATE_ROW
    Row<&QC::ccx>("ccx", CompositeKind::kCcx),
    Row<&QC::ccz>("ccz", CompositeKind::kCcz),
    Row<&QC::cswap>("cswap", CompositeKind::kCswap),
    Row<&QC::rccx>("rccx", CompositeKind::kRccx),
    Row<&QC::rcccx>("rcccx", CompositeKind::kRc3x),
    Row<&QC::c3sqrtx>("c3sqrtx", CompositeKind::kC3sqrtx),
    Row<&QC::c3x>("c3x", CompositeKind::kC3x),
    Row<&QC::c4x>("c4x", CompositeKind::kC4x),
};

#undef TAVIRON_ROW

// Each method takes the qubits and parameters that the catalogue gives a
// record of its gate, and returns the handle class that the catalogue names.
constexpr bool MethodRowsMatchTheCatalogue() {
  for (const MethodRow& row : kMethodRows) {
    if (row.gate == GateId::kComposite) continue;
    if (!InGateCatalogue(row.gate)) return false;
    const GateDescriptor& entry = GateDescriptorOf(row.gate);
    if (entry.qubits != row.arity.qubits || entry.parameters != row.arity.parameters) return false;
    if (entry.handle != row.handle) return false;
  }
  return true;
}
static_assert(MethodRowsMatchTheCatalogue(),
              "a gate method's qubits, parameters and handle class are those of its catalogue entry");

// The method that the catalogue names for a gate has a row here, appending
// that gate: all but measure (which also takes a classical bit) and barrier
// (any number of qubits), which are not called by id.
constexpr bool EveryCatalogueMethodHasARow() {
  for (const GateDescriptor& entry : kGateCatalogue) {
    if (entry.method.empty() || entry.qubits == 0 || entry.id == GateId::kMeasure) continue;
    bool found = false;
    for (const MethodRow& row : kMethodRows) {
      found = found || (row.gate == entry.id && row.method == entry.method);
    }
    if (!found) return false;
  }
  return true;
}
static_assert(EveryCatalogueMethodHasARow(),
              "the method that the catalogue names for a gate is a row of kMethodRows");

const MethodRow* FindRow(GateId gate, CompositeKind composite) {
  for (const MethodRow& row : kMethodRows) {
    if (row.gate == gate && row.composite == composite) return &row;
  }
  return nullptr;
}

std::optional<GateArity> ArityOf(const MethodRow* row) {
  if (row == nullptr) return std::nullopt;
  return row->arity;
}

std::unique_ptr<Gate> CallRow(const MethodRow* row, QuantumCircuit& circuit,
                              const Qubits& qubits, const Parameters& parameters) {
  if (row == nullptr || qubits.size() != row->arity.qubits ||
      parameters.size() != row->arity.parameters) {
    return nullptr;
  }
  return row->call(circuit, qubits, parameters);
}

}  // namespace

std::optional<GateArity> AppendGateArity(GateId gate) {
  return ArityOf(FindRow(gate, CompositeKind::kNone));
}

std::optional<GateArity> AppendGateArity(CompositeKind composite) {
  if (composite == CompositeKind::kNone) return std::nullopt;
  return ArityOf(FindRow(GateId::kComposite, composite));
}

std::unique_ptr<Gate> AppendGate(QuantumCircuit& circuit, GateId gate, const Qubits& qubits,
                                 const Parameters& parameters) {
  return CallRow(FindRow(gate, CompositeKind::kNone), circuit, qubits, parameters);
}

std::unique_ptr<Gate> AppendGate(QuantumCircuit& circuit, CompositeKind composite,
                                 const Qubits& qubits, const Parameters& parameters) {
  if (composite == CompositeKind::kNone) return nullptr;
  return CallRow(FindRow(GateId::kComposite, composite), circuit, qubits, parameters);
}

}  // namespace taviron
