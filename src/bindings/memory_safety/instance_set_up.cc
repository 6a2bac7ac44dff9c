/*
 * Keeps, for each class given its own instance set-up, the library step it replaced, and runs that
 * step so that a failure leaves no half-made instance. Install records the class's type_info and
 * the library's step in the class's statics and in one shared list, then points init_instance at
 * the new step. SetUpSafely enters the instance in the table itself before calling the library's
 * step. HasOwnInstanceSetUp and HasSafeInstanceSetUp read the shared list.
 */
#include "bindings/memory_safety/instance_set_up.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "foundation/never_destroyed.h"

namespace taviron::python {

namespace detail = pybind11::detail;

namespace {

using instance_set_up_detail::InitInstance;

// Each class given its own set-up, and that set-up. Filled while the module
// is defined, read only afterwards, always with the interpreter lock held.
std::vector<std::pair<const detail::type_info*, InitInstance>>& Installed() {
  static NeverDestroyed<std::vector<std::pair<const detail::type_info*, InitInstance>>> installed;
  return installed.get();
}

const InitInstance* InstalledStep(const detail::type_info* info) {
  const auto& installed = Installed();
  const auto found = std::find_if(installed.begin(), installed.end(),
                                  [info](const auto& entry) { return entry.first == info; });
  return found == installed.end() ? nullptr : &found->second;
}

}  // namespace

namespace instance_set_up_detail {

void SetUpSafely(const detail::type_info* info, InitInstance library_step, detail::instance* inst,
                 const void* holder_ptr) {
  detail::value_and_holder v_h = inst->get_value_and_holder(info);
  // On failure, when the caller passed a holder that was never built into the instance, the
  // instance drops its pointer, so that only the caller's holder deletes the object.
  const auto forget_callers_object = [&v_h, holder_ptr] {
    if (holder_ptr != nullptr && !v_h.holder_constructed()) v_h.value_ptr() = nullptr;
  };
  // Only an entry made here is removed on failure; an entry found already is left as it was.
  const bool entered_here = !v_h.instance_registered();
  if (entered_here) {
    try {
      detail::register_instance(inst, v_h.value_ptr(), v_h.type);
    } catch (...) {
      forget_callers_object();
      throw;
    }
    v_h.set_instance_registered();
  }
  try {
    library_step(inst, holder_ptr);  // finds the instance entered: makes the holder
  } catch (...) {
    if (entered_here) {
      detail::deregister_instance(inst, v_h.value_ptr(), v_h.type);
      v_h.set_instance_registered(false);
    }
    forget_callers_object();
    throw;
  }
}

void Install(const std::type_info& cpptype, InitInstance step, const detail::type_info*& info,
             InitInstance& library_step) {
  detail::type_info* const registered = detail::get_type_info(cpptype, true);
  // A second install would store the module's own step as the library's, so SetUp would call
  // itself.
  if (info != nullptr || InstalledStep(registered) != nullptr) {
    throw std::logic_error(std::string("the class ") + registered->type->tp_name +
                           " has its own instance set-up already");
  }
  Installed().emplace_back(registered, step);
  info = registered;
  library_step = registered->init_instance;
  registered->init_instance = step;
}

}  // namespace instance_set_up_detail

bool HasOwnInstanceSetUp(PyTypeObject* type) {
  return InstalledStep(detail::get_type_info(type)) != nullptr;
}

bool HasSafeInstanceSetUp(PyTypeObject* type) {
  const detail::type_info* const info = detail::get_type_info(type);
  const InitInstance* const step = InstalledStep(info);
  // Both conditions are needed: a step may be recorded while init_instance points elsewhere.
  return step != nullptr && info->init_instance == *step;
}

}  // namespace taviron::python
