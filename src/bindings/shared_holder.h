#ifndef TAVIRON_BINDINGS_SHARED_HOLDER_H
#define TAVIRON_BINDINGS_SHARED_HOLDER_H

#include <memory>
#include <utility>

#include <pybind11/pybind11.h>

#include "bindings/interpreter_access.h"

namespace taviron::python {

// The holder of the Python classes JobV1 and BackendV2: one share of the
// native object, which its native holders (jobs hold their backend, queued
// tasks their job) share too, so the object lives as long as its longest
// holder and Python never becomes its sole owner.
//
// Letting the share go may release the last hold on a backend, whose
// destructor joins the backend's worker thread; that worker may be waiting
// for the interpreter lock to print or to release a Python object. So a
// thread that holds the interpreter lock lets it go for the release.
template <typename T>
class SharedHolder {
 public:
  using element_type = T;

  SharedHolder() = default;
  // The binding library makes a holder from a new object's pointer.
  explicit SharedHolder(T* object) : object_(object) {}
  SharedHolder(std::shared_ptr<T> object) : object_(std::move(object)) {}  // NOLINT: implicit by design
  SharedHolder(const SharedHolder&) = default;
  SharedHolder(SharedHolder&&) noexcept = default;
  SharedHolder& operator=(const SharedHolder&) = delete;
  SharedHolder& operator=(SharedHolder&&) = delete;

  // noexcept(false): see interpreter_access.h on finalization.
  ~SharedHolder() noexcept(false) {
    std::shared_ptr<T> last = std::move(object_);
    if (last && HoldsInterpreterLock()) {
      InterpreterReleased released;
      last.reset();
    }
  }

  T* get() const { return object_.get(); }

 private:
  std::shared_ptr<T> object_;
};

}  // namespace taviron::python

PYBIND11_DECLARE_HOLDER_TYPE(T, taviron::python::SharedHolder<T>)

#endif
