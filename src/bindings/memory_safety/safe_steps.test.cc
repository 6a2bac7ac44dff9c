#include "bindings/memory_safety/safe_steps.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <pybind11/embed.h>

namespace taviron::python {

namespace {

namespace py = pybind11;

// The interpreter of the test program.
class Interpreter : public ::testing::Environment {
 public:
  void SetUp() override { py::initialize_interpreter(); }
  void TearDown() override { py::finalize_interpreter(); }
};

const auto* const interpreter = ::testing::AddGlobalTestEnvironment(new Interpreter);

// A module with what TavironLib has: a class with a constructor, a method,
// a property and a static method, and a function with a keyword.
template <typename Probe>
py::module_ ProbeModule(const char* name) {
  py::module_ module = py::module_::create_extension_module(name, nullptr, new PyModuleDef());
  py::class_<Probe>(module, "Probe")
      .def(py::init<>())
      .def("twice", [](const Probe& probe) { return 2 * probe.value; })
      .def_readwrite("value", &Probe::value)
      .def_static("make", [] { return Probe(); });
  module.def("add", [](int a, int b) { return a + b; }, py::arg("a"), py::arg("b") = 1);
  return module;
}

std::string RefusalOf(py::module_& module) {
  try {
    RequireSafeStepsInPlace(module);
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "";
}

struct Whole {
  int value = 3;
};

TEST(SafeStepsTest, EveryStepIsInPlaceAndTheModuleWorks) {
  py::module_ module = ProbeModule<Whole>("whole");
  MakeModuleSafe(module);
  EXPECT_TRUE(SafeStepsNotInPlace(module).empty());
  EXPECT_EQ(module.attr("add")(1, py::arg("b") = 4).cast<int>(), 5);
  EXPECT_EQ(module.attr("Probe")().attr("twice")().cast<int>(), 6);
  EXPECT_EQ(module.attr("Probe").attr("make")().attr("value").cast<int>(), 3);
}

struct Late {
  int value = 0;
};
struct LateToo {};

TEST(SafeStepsTest, WhatIsRegisteredAfterwardsIsNamed) {
  py::module_ module = ProbeModule<Late>("late");
  MakeModuleSafe(module);
  module.def("late", [] { return 1; });
  py::class_<LateToo>(module, "LateToo").def(py::init<>());
  EXPECT_EQ(RefusalOf(module),
            "TavironLib cannot make memory running out safe with this build of pybind11: not in "
            "place: the instance steps of late.LateToo; the call step of late; the result "
            "conversion of late; the call step of late.LateToo.__init__; the result conversion "
            "of late.LateToo.__init__");
}

struct LibraryCallStep : py::cpp_function {
  using py::cpp_function::dispatcher;
};

struct Planted {
  int value = 0;
};

// A step that the library's own put back, as a release of the library that
// keeps it elsewhere would leave it.
TEST(SafeStepsTest, AStepPutBackIsNamed) {
  py::module_ module = ProbeModule<Planted>("planted");
  MakeModuleSafe(module);
  auto* type = reinterpret_cast<PyTypeObject*>(module.attr("Probe").ptr());
  const allocfunc safe_allocation = type->tp_alloc;
  type->tp_alloc = &PyType_GenericAlloc;
  EXPECT_NE(RefusalOf(module).find("not in place: the instance steps of planted.Probe"),
            std::string::npos);
  type->tp_alloc = safe_allocation;

  auto* function = reinterpret_cast<PyCFunctionObject*>(module.attr("add").ptr());
  const PyCFunction safe_call = function->m_ml->ml_meth;
  function->m_ml->ml_meth = reinterpret_cast<PyCFunction>(
      reinterpret_cast<void (*)()>(&LibraryCallStep::dispatcher));
  EXPECT_NE(RefusalOf(module).find("not in place: the call step of add"), std::string::npos);
  function->m_ml->ml_meth = safe_call;
  EXPECT_EQ(RefusalOf(module), "");
}

}  // namespace

}  // namespace taviron::python
