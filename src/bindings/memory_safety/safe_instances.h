#ifndef TAVIRON_BINDINGS_MEMORY_SAFETY_SAFE_INSTANCES_H
#define TAVIRON_BINDINGS_MEMORY_SAFETY_SAFE_INSTANCES_H

// Python instances of the module's classes, made so that memory running out
// at any step ends in MemoryError, with nothing freed twice and nothing
// half made left behind.
//
// The binding library's own steps are not: the allocation of an instance
// is used without a check for failure; a result handed over in its holder
// (std::unique_ptr, std::shared_ptr) is marked as owned by the new instance
// before the instance is entered in the library's table of instances, so
// that when that entry cannot be allocated the instance deletes the object
// and the holder that the caller still has deletes it again; and after a
// constructor that gives a plain pointer the entry is made outside the
// call's exception handling. MakeInstancesSafe replaces those steps of
// every class of the module; constructors give their object in its holder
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
// throws std::bad_alloc (a result converted in native code), and an
// instance that cannot be entered in the table forgets an object that its
// caller's holder still owns. Called once, after every class is registered.
void MakeInstancesSafe(pybind11::module_& module);

// Whether `type` (registered as `info`) has the safe steps: its __new__,
// its allocation and its set-up of an instance's holder.
bool HasSafeInstances(PyTypeObject* type, const pybind11::detail::type_info* info);

namespace safe_instances_detail {

// A new instance of `type` with its storage laid out and no object in it;
// throws std::bad_alloc when it cannot be made.
pybind11::object NewEmptyInstance(PyTypeObject* type);

}  // namespace safe_instances_detail

// For a constructor of its own (a new-style __init__, whose self arrives
// as the instance's value_and_holder): gives the instance its object in
// the class's holder and enters it in the table inside the call, so that a
// failure is the call's.
template <typename Holder>
void ConstructInHolder(pybind11::detail::value_and_holder& v_h, Holder holder) {
  v_h.value_ptr() = holder.get();
  v_h.type->init_instance(v_h.inst, &holder);
}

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
