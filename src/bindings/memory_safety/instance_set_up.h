#ifndef TAVIRON_BINDINGS_MEMORY_SAFETY_INSTANCE_SET_UP_H
#define TAVIRON_BINDINGS_MEMORY_SAFETY_INSTANCE_SET_UP_H

// The set-up of a new instance's object (the binding library's
// type_info::init_instance step): the instance is entered in the library's
// table of instances and its holder is made. The library's step, when the
// entry cannot be allocated, leaves the instance marked as the owner of an
// object that the caller's holder still owns, so that both delete it. The
// module's step leaves the object to the caller's holder and the instance
// forgets it.
//
// The step takes no context, and an instance of a class derived in Python
// from two of the module's classes holds an object of each: its class does
// not say which of them a step sets up. So each class has a step of its own,
// InstanceSetUpOf<T>, which knows its class as the library's does;
// ModuleClass (module_class.h) installs it as the class is made.

#include <memory>
#include <typeinfo>

#include <pybind11/pybind11.h>

namespace taviron::python {

namespace instance_set_up_detail {

using InitInstance = void (*)(pybind11::detail::instance*, const void*);

// Sets the object of `inst` up for the class registered as `info`, through
// the library's step, except when it fails (memory running out): an object
// that the caller gave in a holder (holder_ptr) is then left to that
// holder, and the instance forgets it.
void SetUpSafely(const pybind11::detail::type_info* info, InitInstance library_step,
                 pybind11::detail::instance* inst, const void* holder_ptr);

// Makes `step` the set-up of the class registered for `cpptype`, keeping
// its type information and the library's step in `info` and
// `library_step`; throws std::logic_error for a class that has a step of
// its own already.
void Install(const std::type_info& cpptype, InitInstance step,
             const pybind11::detail::type_info*& info, InitInstance& library_step);

}  // namespace instance_set_up_detail

// The set-up of the class registered for T.
template <typename T>
class InstanceSetUpOf {
 public:
  // Called once, right after the class is registered.
  static void Install() {
    instance_set_up_detail::Install(typeid(T), &SetUp, info_, library_step_);
  }

 private:
  static void SetUp(pybind11::detail::instance* inst, const void* holder_ptr) {
    instance_set_up_detail::SetUpSafely(info_, library_step_, inst, holder_ptr);
  }

  static inline const pybind11::detail::type_info* info_ = nullptr;
  static inline instance_set_up_detail::InitInstance library_step_ = nullptr;
};

// Whether the class `type` (one the library registered) was given its own
// set-up, and whether that set-up is in place.
bool HasOwnInstanceSetUp(PyTypeObject* type);
bool HasSafeInstanceSetUp(PyTypeObject* type);

// For a constructor of its own (a new-style __init__, whose self arrives
// as the instance's value_and_holder): gives the instance its object in
// the class's holder and enters it in the table inside the call, so that a
// failure is the call's.
template <typename Holder>
void ConstructInHolder(pybind11::detail::value_and_holder& v_h, Holder holder) {
  v_h.value_ptr() = holder.get();
  v_h.type->init_instance(v_h.inst, &holder);
}

}  // namespace taviron::python

#endif
