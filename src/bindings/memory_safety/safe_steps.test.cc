#include "bindings/memory_safety/safe_steps.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <pybind11/embed.h>

#include "bindings/memory_safety/module_class.h"
#include "bindings/memory_safety/module_metaclass.h"
#include "bindings/memory_safety/pending_memory_error.h"
#include "bindings/memory_safety/registered_bases_cache.h"
#include "bindings/testing/embedded_interpreter.h"

namespace taviron::python {

namespace {

namespace py = pybind11;
namespace detail = pybind11::detail;

// The classes of a probe module; each test's module has classes of its own
// (N), since the library registers a native class once.
template <int N>
struct First {
  int value = 3;
};
template <int N>
struct Second {
  int value = 5;
};
template <int N>
struct NoInit {};

// A module with what TavironLib has: two classes with a constructor (so
// that a step of one class that reads the other's slot fails), with a
// method, a property and a static method, a class without a constructor
// whose instances native code makes, and a function with a keyword.
template <int N>
py::module_ ProbeModule(const char* name) {
  py::module_ module = py::module_::create_extension_module(name, nullptr, new PyModuleDef());
  ModuleClass<py::class_<First<N>>>(module, "First")
      .def(py::init<>())
      .def("twice", [](const First<N>& first) { return 2 * first.value; })
      .def_readwrite("value", &First<N>::value)
      .def_static("make", [] { return First<N>(); });
  ModuleClass<py::class_<Second<N>>>(module, "Second")
      .def(py::init<>())
      .def("value", [](const Second<N>& second) { return second.value; });
  ModuleClass<py::class_<NoInit<N>>>(module, "NoInit").def_static("make", [] {
    return NoInit<N>();
  });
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

// Runs `code` with the module as `m`; its namespace.
py::dict RunWith(py::module_& module, const char* code) {
  py::dict scope;
  scope["m"] = module;
  py::exec(code, scope);
  return scope;
}

TEST(SafeStepsTest, EveryStepIsInPlaceAndTheModuleWorks) {
  py::module_ module = ProbeModule<0>("whole");
  MakeModuleSafe(module);
  EXPECT_TRUE(SafeStepsNotInPlace(module).empty());
  const py::dict made = RunWith(module, R"(
sum = m.add(1, b=4)
twice = m.First().twice()
made_value = m.First.make().value
second = m.Second().value()
no_init = type(m.NoInit.make()).__name__

class Both(m.First, m.Second):
    def __init__(self):
        m.First.__init__(self)
        m.Second.__init__(self)

both = Both()
both_values = (both.twice(), m.Second.value(both))

class Skips(m.First):
    def __init__(self):
        pass

def refusal(make):
    try:
        make()
    except TypeError as error:
        return str(error)

first = m.First()
refusals = (refusal(m.NoInit), refusal(Skips), refusal(type("Derived", (m.NoInit,), {})),
            refusal(lambda: setattr(first, "__class__", m.Second)))
first_value = first.value

class Elsewhere(m.First):
    def __new__(cls):
        return 5

elsewhere = Elsewhere()

class Classless:
    @property
    def __class__(self):
        raise KeyError("no class")

Odd = type("Odd", (m.First,), {"odd": Classless()})
try:
    Odd.odd = 1
except KeyError:
    odd_set = "KeyError"
)");
  EXPECT_EQ(made["sum"].cast<int>(), 5);
  EXPECT_EQ(made["twice"].cast<int>(), 6);
  EXPECT_EQ(made["made_value"].cast<int>(), 3);
  EXPECT_EQ(made["second"].cast<int>(), 5);
  EXPECT_EQ(made["no_init"].cast<std::string>(), "NoInit");
  EXPECT_EQ((made["both_values"].cast<std::pair<int, int>>()), std::make_pair(6, 5));
  EXPECT_EQ(py::repr(made["refusals"]).cast<std::string>(),
            "('whole.NoInit: No constructor defined!', 'whole.First.__init__() must be called "
            "when overriding __init__', 'Derived: No constructor defined!', \"can't set __class__ "
            "of a whole.First object to whole.Second: the module's classes that whole.Second "
            "derives from, in their order, are not those whose objects the instance holds\")");
  EXPECT_EQ(made["first_value"].cast<int>(), 3);
  // What __new__ gives that is not an instance of the class is not checked;
  // a failed check of an attribute set on a class is the setting's error.
  EXPECT_EQ(made["elsewhere"].cast<int>(), 5);
  EXPECT_EQ(made["odd_set"].cast<std::string>(), "KeyError");
}

template <int N>
struct Late {};

TEST(SafeStepsTest, WhatIsRegisteredAfterwardsOrWithoutModuleClassIsNamed) {
  py::module_ module = ProbeModule<1>("late");
  MakeModuleSafe(module);
  module.def("late", [] { return 1; });
  ModuleClass<py::class_<Late<0>>>(module, "Late").def(py::init<>());
  py::class_<Late<1>>(module, "Plain");
  EXPECT_EQ(RefusalOf(module),
            "TavironLib cannot make memory running out safe. Registered after the steps were "
            "applied: the __new__ of late.Late; the allocation of late.Late; the __class__ "
            "setting of late.Late; the __new__ of late.Plain; the allocation of late.Plain; the "
            "default __init__ of late.Plain; the __class__ setting of late.Plain; the call step "
            "of late; and 3 more. Registered without ModuleClass: the metaclass of late.Plain; "
            "the instance set-up of late.Plain.");
}

struct LibraryCallStep : py::cpp_function {
  using py::cpp_function::dispatcher;
};

PyTypeObject* ClassOf(py::module_& module, const char* name) {
  return reinterpret_cast<PyTypeObject*>(module.attr(name).ptr());
}

detail::function_record& RecordOf(py::module_& module) {
  auto* function = reinterpret_cast<PyCFunctionObject*>(module.attr("add").ptr());
  const auto capsule = py::reinterpret_borrow<py::capsule>(function->m_self);
  return *capsule.get_pointer<detail::function_record>();
}

// Puts a value back where it was when the planting ends.
template <typename T>
std::function<void()> Planted(T& place, T value) {
  T kept = std::exchange(place, value);
  return [&place, kept] { place = kept; };
}

// Puts `value` in the class's dict as its attribute `name`, and the
// attribute that it replaces back when the planting ends.
std::function<void()> PlantedAttribute(PyTypeObject* type, const char* name, PyObject* value) {
  const auto kept = py::reinterpret_borrow<py::object>(PyDict_GetItemString(type->tp_dict, name));
  PyDict_SetItemString(type->tp_dict, name, value);
  PyType_Modified(type);
  return [type, name, kept] {
    PyDict_SetItemString(type->tp_dict, name, kept.ptr());
    PyType_Modified(type);
  };
}

// A step out of place, as a release of the library that keeps the step
// elsewhere (or reads another class's) would leave it: what each planting
// changes, and the refusal's text for it. A planting returns what undoes it.
struct Planting {
  const char* named;
  std::function<std::function<void()>(py::module_&)> plant;
};

const Planting kPlantings[] = {
    {"the metaclass of planted.First",
     [](py::module_& m) {
       auto* type = reinterpret_cast<PyObject*>(ClassOf(m, "First"));
       return Planted(type->ob_type, detail::get_internals().default_metaclass);
     }},
    {"the instance set-up of planted.First",
     [](py::module_& m) {  // the other class's step
       return Planted(detail::get_type_info(ClassOf(m, "First"))->init_instance,
                      detail::get_type_info(ClassOf(m, "Second"))->init_instance);
     }},
    {"the __new__ of planted.First",
     [](py::module_& m) {
       return Planted(ClassOf(m, "First")->tp_new, &detail::pybind11_object_new);
     }},
    {"the __new__ of planted.Second",
     [](py::module_& m) {  // the other class's __new__ attribute
       return PlantedAttribute(ClassOf(m, "Second"), "__new__",
                               PyDict_GetItemString(ClassOf(m, "First")->tp_dict, "__new__"));
     }},
    {"the allocation of planted.Second",
     [](py::module_& m) { return Planted(ClassOf(m, "Second")->tp_alloc, &PyType_GenericAlloc); }},
    {"the __class__ setting of planted.First",
     [](py::module_& m) {  // Python's own, as object holds it
       const py::object python = py::module_::import("builtins").attr("object").attr("__dict__");
       return PlantedAttribute(ClassOf(m, "First"), "__class__", python["__class__"].ptr());
     }},
    {"the default __init__ of planted.NoInit",
     [](py::module_& m) {
       return Planted(ClassOf(m, "NoInit")->tp_init, &detail::pybind11_object_init);
     }},
    {"the call step of add",
     [](py::module_& m) {
       return Planted(RecordOf(m).def->ml_meth,
                      reinterpret_cast<PyCFunction>(
                          reinterpret_cast<void (*)()>(&LibraryCallStep::dispatcher)));
     }},
    {"the result conversion of add",
     [](py::module_& m) {
       return Planted(RecordOf(m).impl, +[](detail::function_call&) { return py::handle(); });
     }},
    {"the translation of memory errors",
     [](py::module_&) {
       auto& translators = detail::get_local_internals().registered_exception_translators;
       auto kept = std::move(translators);
       translators.clear();
       return std::function<void()>([&translators, kept] { translators = kept; });
     }},
};

TEST(SafeStepsTest, EachStepPutBackIsNamedWithTheLibraryAsItsCause) {
  py::module_ module = ProbeModule<2>("planted");
  MakeModuleSafe(module);
  for (const Planting& planting : kPlantings) {
    const std::function<void()> undo = planting.plant(module);
    EXPECT_EQ(RefusalOf(module),
              std::string("TavironLib cannot make memory running out safe. Not in place with this "
                          "build of pybind11: ") +
                  planting.named + ".");
    undo();
    EXPECT_EQ(RefusalOf(module), "") << planting.named;
  }
}

// pybind11 2.10 takes a Python error up by normalizing it, and reports a
// normalization that changed its type with an error of its own ("MISMATCH
// of original and normalized active exception types"). Before Python 3.12
// an error raised by type and value is normalized only then, and one whose
// exception cannot be made for lack of memory becomes MemoryError.
TEST(SafeStepsTest, AnErrorLostToMemoryAsTheLibraryTakesItUpIsMemoryError) {
  py::module_ module = ProbeModule<3>("lost");
  py::dict scope = RunWith(module, R"(
class Lost(Exception):
    def __init__(self, *args):
        raise MemoryError
)");
  const py::object lost = scope["Lost"];
  module.def("lose", [lost] {
    PyErr_SetObject(lost.ptr(), py::str("lost").ptr());
    throw py::error_already_set();
  });
  MakeModuleSafe(module);
  PyErr_SetObject(lost.ptr(), py::str("lost").ptr());
  try {
    throw py::error_already_set();
  } catch (py::error_already_set& error) {
    EXPECT_TRUE(error.matches(PyExc_MemoryError)) << error.what();
    EXPECT_GE(PY_VERSION_HEX, 0x030C0000) << "taken up as " << error.what();
  } catch (const std::runtime_error& error) {
    EXPECT_TRUE(IsErrorLostToMemory(error.what())) << error.what();
  }
  const py::dict called = RunWith(module, R"(
try:
    m.lose()
except MemoryError:
    raised = "MemoryError"
)");
  EXPECT_EQ(called["raised"].cast<std::string>(), "MemoryError");
}

// An object whose destruction records whether the library's cache still
// had the entry of the class being watched.
struct Watched {
  static inline PyTypeObject* watched_class = nullptr;
  static inline int destroyed = 0;
  static inline int destroyed_with_entry = 0;

  ~Watched() {
    if (watched_class == nullptr) return;
    ++destroyed;
    destroyed_with_entry += HasRegisteredBasesCached(watched_class) ? 1 : 0;
  }
};

TEST(SafeStepsTest, AClassDerivedInPythonHasItsCacheEntryForItsLifeOnly) {
  py::module_ module = ProbeModule<4>("cached");
  ModuleClass<py::class_<Watched>>(module, "Watched").def(py::init<>());
  module.def("entry_kept", [] { return HasRegisteredBasesCached(Watched::watched_class); });
  MakeModuleSafe(module);
  py::dict scope = RunWith(module, R"(
import abc, gc

class Derived(m.First, m.Second):
    def __init__(self):
        m.First.__init__(self)
        m.Second.__init__(self)

made = Derived()

class Meta(abc.ABCMeta, type(m.First)):
    pass

class Abstract(m.First, metaclass=Meta):
    pass

Made = type.__new__(type(m.First), "Made", (m.First,), {})

gc.disable()
kept = []
class Holding(m.Watched):
    def __del__(self):
        kept.append(m.entry_kept())

Holding.objects = [Holding(), Holding()]
)");
  auto* const derived = reinterpret_cast<PyTypeObject*>(scope["Derived"].ptr());
  const std::vector<detail::type_info*>& bases = detail::all_type_info(derived);
  ASSERT_EQ(bases.size(), 2U);
  EXPECT_EQ(bases[0]->type, ClassOf(module, "First"));
  EXPECT_EQ(bases[1]->type, ClassOf(module, "Second"));
  // Made as the metaclass initialised the class, through another
  // metaclass's __new__ too; or, without that step, as its first instance
  // is allocated.
  EXPECT_TRUE(HasRegisteredBasesCached(reinterpret_cast<PyTypeObject*>(scope["Abstract"].ptr())));
  auto* const made = reinterpret_cast<PyTypeObject*>(scope["Made"].ptr());
  EXPECT_FALSE(HasRegisteredBasesCached(made));
  py::exec("Made()", scope);
  EXPECT_TRUE(HasRegisteredBasesCached(made));
  py::exec("del made, Derived\ngc.collect()", scope);
  EXPECT_FALSE(HasRegisteredBasesCached(derived));
  // A class collected with the objects it holds keeps its entry after the
  // collection called the weak references' callbacks, as the objects are
  // finalized (__del__) and deallocated, which reads it.
  Watched::watched_class = reinterpret_cast<PyTypeObject*>(scope["Holding"].ptr());
  py::exec("del Holding\ngc.collect()\ngc.enable()", scope);
  EXPECT_EQ(py::repr(scope["kept"]).cast<std::string>(), "[True, True]");
  EXPECT_EQ(Watched::destroyed, 2);
  EXPECT_EQ(Watched::destroyed_with_entry, 2);
  EXPECT_FALSE(HasRegisteredBasesCached(Watched::watched_class));
  Watched::watched_class = nullptr;
}

struct PeerClass {};

// Another module built on the same library internals keeps the library's
// metaclass, base class and steps, which the module's own leave as they are.
TEST(SafeStepsTest, APeerModuleKeepsTheLibrarysSteps) {
  py::module_ module = ProbeModule<5>("beside");
  MakeModuleSafe(module);
  py::module_ peer = py::module_::create_extension_module("peer", nullptr, new PyModuleDef());
  py::class_<PeerClass>(peer, "PeerClass").def(py::init<>());
  const detail::internals& internals = detail::get_internals();
  auto* const peer_class = reinterpret_cast<PyTypeObject*>(peer.attr("PeerClass").ptr());
  auto* const base = reinterpret_cast<PyTypeObject*>(internals.instance_base);
  EXPECT_EQ(Py_TYPE(peer_class), internals.default_metaclass);
  EXPECT_EQ(ModuleMetaclass()->tp_base, internals.default_metaclass);
  EXPECT_EQ(internals.default_metaclass->tp_call, &detail::pybind11_meta_call);
  EXPECT_EQ(internals.default_metaclass->tp_setattro, &detail::pybind11_meta_setattro);
  EXPECT_EQ(peer_class->tp_new, &detail::pybind11_object_new);
  EXPECT_EQ(base->tp_new, &detail::pybind11_object_new);
  EXPECT_EQ(base->tp_init, &detail::pybind11_object_init);
  const py::dict made = RunWith(peer, "made = type(m.PeerClass()).__name__");
  EXPECT_EQ(made["made"].cast<std::string>(), "PeerClass");
}

}  // namespace

}  // namespace taviron::python
