// Result: the output of one job. Every read copies the native value under
// the result's own mutex (inside the core); the Python values are built from
// those copies afterwards, with no native mutex held.

#include <complex>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <pybind11/complex.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "bindings/constructed_object.h"
#include "bindings/module_registrations.h"
#include "bindings/readout_building.h"
#include "bindings/memory_safety/module_class.h"
#include "execution/result.h"
#include "execution/result_memory.h"

namespace taviron::python {

namespace py = pybind11;

namespace {

// Totals the shots over every entry and takes the bit width from the first key, so the estimate
// treats every key as that long. For example, {"00": 3, "11": 5} gives 8 shots of 2 bits, and an
// empty counts gives 0 and 0. The dict is built inside BuildReadout, so memory that runs out names
// "get_counts() of 8 shots" or "data() of 8 shots".
py::dict CountsDict(const ShotCounts& counts, const char* readout) {
  int64_t shots = 0;
  for (const auto& entry : counts) shots += entry.second;
  const uint64_t bits = counts.empty() ? 0 : counts.front().first.size();
  return BuildReadout(ShotReadoutName(readout, shots), CountsReadoutBytes(shots, bits), [&] {
    py::dict dict;
    for (const auto& entry : counts) {
      dict[py::cast(entry.first)] = py::int_(entry.second);
    }
    return dict;
  });
}

// A readout's shot texts, named for a refusal.
ShotTexts Texts(std::vector<std::string> texts, const char* readout) {
  // Counted before the vector is moved into the struct: the braced initializer moves `texts`
  // before ShotReadoutName runs, and the vector is empty after the move.
  const int64_t shots = static_cast<int64_t>(texts.size());
  return ShotTexts{std::move(texts), ShotReadoutName(readout, shots)};
}

// [real part, imaginary part] per element: the form of the "statevector"
// and "amplitudes" entries of Result.data.
py::list RealImaginaryPairs(const ComplexVector& values) {
  py::list list;
  // For example, 1-2i becomes [1.0, -2.0].
  for (const std::complex<double>& value : values) {
    py::list pair;
    pair.append(value.real());
    pair.append(value.imag());
    list.append(std::move(pair));
  }
  return list;
}

py::dict ToDict(ConstructedObject<Result> result) {
  ResultDictionary contents = result->to_dict();
  py::dict dict;
  // Every text entry becomes a str value. The "results" entry is set after them, so it replaces a
  // text entry with the same key.
  for (const auto& entry : contents.texts) {
    dict[py::cast(entry.first)] = py::cast(entry.second);
  }
  // Converted right away rather than through the ShotTexts caster, so its budget message names
  // "to_dict()" with the shot count.
  dict["results"] = ShotTextList(Texts(std::move(contents.results), "to_dict()"));
  return dict;
}

py::dict Data(ConstructedObject<Result> result, int32_t experiment) {
  // Copied once; "counts" is always present, and the five state entries appear only when has_state
  // is set.
  const ResultData contents = result->data(experiment);
  py::dict dict;
  dict["counts"] = CountsDict(contents.counts, "data()");
  if (contents.has_state) {
    dict["statevector"] = RealImaginaryPairs(contents.statevector);
    dict["probabilities"] = py::cast(contents.probabilities);
    dict["amplitudes"] = RealImaginaryPairs(contents.amplitudes);
    dict["densitymatrix"] = py::cast(contents.densitymatrix);
    dict["creg"] = py::cast(contents.creg);
  }
  return dict;
}

using ResultClass = py::class_<Result, std::shared_ptr<Result>>;

// A read-only attribute whose getter copies the field under the result's
// mutex; rendered like an attribute bound to a plain field.
template <typename Getter>
void ReadOnly(ResultClass& cls, const char* name, Getter getter) {
  // Wrapped as a method of `cls`, so the property's getter takes the result as self and shows that
  // way in its signature, like the getter of a plain field.
  cls.def_property_readonly(name, py::cpp_function(MethodOnObject(getter), py::is_method(cls)));
}

}  // namespace

void RegisterResult(py::module_& m) {
  ModuleClass<ResultClass> cls(m, "Result");
  // A Result made from Python is default-constructed and held by a std::shared_ptr, like those
  // that jobs hand out.
  cls.def(py::init([] { return std::make_shared<Result>(); }));
  ReadOnly(cls, "backend_name", &Result::backend_name);
  ReadOnly(cls, "backend_version", &Result::backend_version);
  ReadOnly(cls, "qobj_id", &Result::qobj_id);
  ReadOnly(cls, "job_id", &Result::job_id);
  ReadOnly(cls, "success", &Result::success);
  // "results" is a property, yet it too returns ShotTexts, so its list is built under the budget
  // and refusals name "results of N shots".
  cls.def_property_readonly(
      "results", py::cpp_function(
                     [](ConstructedObject<Result> result) { return Texts(result->results(), "results"); },
                     py::is_method(cls)));
  ReadOnly(cls, "date", &Result::date);
  ReadOnly(cls, "status", &Result::status);
  ReadOnly(cls, "header", &Result::header);
  // get_memory returns ShotTexts, which its caster turns into a list of str, shown as List[str].
  cls.def("to_dict", &ToDict, "Obtains a Python dictionary of the results")
      .def("data", &Data, "Obtains the experiment data")
      .def("get_memory",
           [](ConstructedObject<Result> result) { return Texts(result->get_memory(), "get_memory()"); },
           "Gets a dictionar of the current memory variables")
      .def(
          "get_counts",
          [](ConstructedObject<Result> result) { return CountsDict(result->get_counts(), "get_counts()"); },
          "Gets the count of the experiment")
      .def("get_statevector", MethodOnObject(&Result::get_statevector),
           "Gets the statevector of the referred qubits", py::arg("experiment") = 0,
           py::arg("decimals") = 0)
      .def("get_unitary", MethodOnObject(&Result::get_unitary),
           "Gets the unitary of the execution", py::arg("experiment") = 0,
           py::arg("decimals") = 0)
      .def(
          "from_dict", [](ConstructedObject<Result> result, const py::dict&) { result->from_dict(); },
          "Imports a Python dictionary")
      .def("get_probabilities", MethodOnObject(&Result::get_probabilities),
           "Gets the probabilities", py::arg("experiment") = 0, py::arg("decimals") = 0)
      .def("get_densitymatrix", MethodOnObject(&Result::get_densitymatrix),
           "Gets the density matrix", py::arg("experiment") = 0, py::arg("decimals") = 0)
      .def("get_classicalregister", MethodOnObject(&Result::get_classicalregister),
           "Gets the classical register");
}

}  // namespace taviron::python
