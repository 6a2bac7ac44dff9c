#ifndef TAVIRON_BINDINGS_CIRCUIT_INDEX_LIST_ARGUMENT_H
#define TAVIRON_BINDINGS_CIRCUIT_INDEX_LIST_ARGUMENT_H

// A list of qubit or bit indices as a QuantumCircuit method receives it from
// Python: the items of a sequence of integers, or a register object. A
// register given where a list is expected stands for its qubits (or bits) at
// its place in the circuit the method is called on, read through
// QuantumCircuit::OwnRegister, not for the items the object shows, which
// are its indices in whichever circuit was built from it last.

#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "bindings/constructed_object.h"
#include "circuit/quantum_circuit.h"
#include "circuit/registers.h"

namespace taviron::python {

struct IndexListArgument {
  std::variant<std::vector<int64_t>, const QuantumRegister*, const AncillaRegister*,
               const ClassicalRegister*>
      given;

  // The indices, in ascending order for a register; RunTimeError for a
  // register that `circuit` was not built from.
  std::vector<int64_t> In(const QuantumCircuit& circuit) && {
    if (auto* items = std::get_if<std::vector<int64_t>>(&given)) return std::move(*items);
    if (auto* reg = std::get_if<const QuantumRegister*>(&given)) {
      return IndicesOf(circuit.OwnRegister(**reg));
    }
    if (auto* reg = std::get_if<const AncillaRegister*>(&given)) {
      return IndicesOf(circuit.OwnRegister(**reg));
    }
    return IndicesOf(circuit.OwnRegister(*std::get<const ClassicalRegister*>(given)));
  }

 private:
  template <class Register>
  static std::vector<int64_t> IndicesOf(const Register& own) {
    std::vector<int64_t> indices;
    for (int64_t k = 0; k < static_cast<int64_t>(own.size); ++k) {
      indices.push_back(static_cast<int64_t>(own.first_index) + k);
    }
    return indices;
  }
};

}  // namespace taviron::python

namespace pybind11 {
namespace detail {

template <>
struct type_caster<taviron::python::IndexListArgument> {
  using Argument = taviron::python::IndexListArgument;
  using Items = std::vector<int64_t>;

  // Rendered as the plain list: "List[int]".
  static constexpr auto name = make_caster<Items>::name;

  bool load(handle src, bool convert) {
    if (LoadRegister<taviron::QuantumRegister>(src) ||
        LoadRegister<taviron::AncillaRegister>(src) ||
        LoadRegister<taviron::ClassicalRegister>(src)) {
      return true;
    }
    make_caster<Items> items;
    if (!items.load(src, convert)) return false;
    value.given = cast_op<Items&&>(std::move(items));
    return true;
  }

  template <typename>
  using cast_op_type = Argument;
  operator Argument() { return std::move(value); }

 private:
  template <typename Register>
  bool LoadRegister(handle src) {
    if (!taviron::python::HoldsNativeObject<Register>(src)) return false;
    value.given = static_cast<const Register*>(src.cast<Register*>());
    return true;
  }

  Argument value;
};

}  // namespace detail
}  // namespace pybind11

#endif
