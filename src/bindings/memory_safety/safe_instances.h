#ifndef TAVIRON_BINDINGS_MEMORY_SAFETY_SAFE_INSTANCES_H
#define TAVIRON_BINDINGS_MEMORY_SAFETY_SAFE_INSTANCES_H

// Python instances of the module's classes, made so that memory running out
// at any step ends in MemoryError, with nothing half made left behind.
//
// The binding library's own steps are not: its allocation of an instance is
// used without a check for failure, and its look-up of a class derived in
// Python fills its cache of the class unsafely (registered_bases_cache.h).
// MakeInstancesSafe replaces the allocation and __new__ of every class of
// the module; the set-up of an instance's object is each class's own
// (instance_set_up.h), and constructors give their object in its holder
// (pybind11::init with a factory that returns the holder), which enters it
// inside the call.

#include <memory>
#include <new>
#include <typeinfo>
#include <utility>

#include <pybind11/pybind11.h>

namespace taviron::python {

// Gives every class of the module (every type in the module's namespace
// that the binding library registered) the safe steps: an allocation of an
// instance that fails raises MemoryError (a Python call of the class) or
// throws std::bad_alloc (a result converted in native code), and a __new__
// that makes the instance of a class derived in Python through the same
// step. Called once, after every class is registered.
void MakeInstancesSafe(pybind11::module_& module);

// Whether the class has the safe __new__ (its slot and its attribute), and
// the safe allocation.
bool HasSafeNew(PyTypeObject* type);
bool HasSafeAllocation(PyTypeObject* type);

namespace safe_instances_detail {

// A new instance of `type` with its storage laid out and no object in it;
// throws pybind11::error_already_set (MemoryError) when it cannot be made.
pybind11::object NewEmptyInstance(PyTypeObject* type);

}  // namespace safe_instances_detail

// The Python instance that will hold a new object of class T, made before
// the native call that creates the object: running short of memory for the
// instance then changes nothing, and Hold, which gives the instance the
// object, allocates nothing. For results that Python alone refers to (gate
// handles): the instance is not entered in the binding library's table of
// instances, which serves only to find the instance of an object that is
// handed to Python again.
template <typename T>
class PreparedInstance {
 public:
  PreparedInstance()
      : instance_(safe_instances_detail::NewEmptyInstance(
            pybind11::detail::get_type_info(typeid(T), true)->type)) {}

  void Hold(std::unique_ptr<T> object) noexcept {
    auto* inst = reinterpret_cast<pybind11::detail::instance*>(instance_.ptr());
    pybind11::detail::value_and_holder v_h =
        inst->get_value_and_holder(pybind11::detail::get_type_info(typeid(T)));
    v_h.value_ptr() = object.get();
    new (std::addressof(v_h.holder<std::unique_ptr<T>>())) std::unique_ptr<T>(std::move(object));
    v_h.set_holder_constructed();
    inst->owned = true;
  }

  pybind11::object Release() && { return std::move(instance_); }

 private:
  pybind11::object instance_;
};

}  // namespace taviron::python

namespace pybind11 {
namespace detail {

template <typename T>
struct type_caster<taviron::python::PreparedInstance<T>> {
  // Rendered in signatures as the class itself.
  static constexpr auto name = const_name<T>();

  static handle cast(taviron::python::PreparedInstance<T>&& src, return_value_policy, handle) {
    return std::move(src).Release().release();
  }
};

}  // namespace detail
}  // namespace pybind11

#endif
