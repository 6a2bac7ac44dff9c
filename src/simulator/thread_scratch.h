#ifndef TAVIRON_SIMULATOR_THREAD_SCRATCH_H
#define TAVIRON_SIMULATOR_THREAD_SCRATCH_H

#include <memory>

namespace taviron {

// Scratch storage that a simulating thread keeps from one step to the next
// (the decompositions' work arrays, the two-site matrix, the factors of a
// split): one object of each kind per thread, made at the thread's first use
// of that kind and destroyed when the thread ends.
//
// Not thread_local objects: at the first use in a thread of a thread_local
// object with a destructor, the C library allocates the record that runs the
// destructor, and ends the process when that allocation fails, as it does
// once memory has run out. Here a thread's scratch is allocated as any
// other storage is, so that memory running out ends in std::bad_alloc,
// which a run reports. Each kind is one type, which names its kind in a
// member `static constexpr ScratchKind kKind`; its storage is given back
// after a failed step by ReleasedOnFailure (matrix_storage.h).

// The kinds, one row per type that uses this storage, with the file that
// defines it.
enum class ScratchKind : int {
  kDecompositions,  // decomposition_workspace.h: every decomposition route's arrays
  kTwoSiteMatrix,   // instruction_execution.cc: the two-site tensor of a gate
  kCoreSplit,       // core_split.cc: the factors and core of a split
  kMirroredPair,    // core_split.cc: a pair seen from its other end
  kBatchSampling,   // batch_sampling.cc: the rows of a chunk of shots
  kCentreShift,     // orthogonality_centre.cc: a shift of the centre
  kCount
};

namespace thread_scratch_detail {

struct Item {
  virtual ~Item() = default;
  // Which type made the item: one address per type.
  const void* type_tag = nullptr;
};

template <typename T>
struct Held final : Item {
  T value;
};

template <typename T>
struct TypeTag {
  static constexpr char id = 0;
};

// The calling thread's item of `kind`, null before its first use; makes the
// thread's set of items first (std::bad_alloc when it cannot).
std::unique_ptr<Item>& Slot(ScratchKind kind);

// Two types share one kind: a mistake in the table above.
[[noreturn]] void KindOfAnotherType(ScratchKind kind);

}  // namespace thread_scratch_detail

// The calling thread's scratch of type T, made at its first use (throws
// std::bad_alloc when it cannot be).
template <typename T>
T& ThreadScratch() {
  namespace detail = thread_scratch_detail;
  std::unique_ptr<detail::Item>& slot = detail::Slot(T::kKind);
  if (!slot) {
    auto held = std::make_unique<detail::Held<T>>();
    held->type_tag = &detail::TypeTag<T>::id;
    slot = std::move(held);
  } else if (slot->type_tag != &detail::TypeTag<T>::id) {
    detail::KindOfAnotherType(T::kKind);
  }
  return static_cast<detail::Held<T>&>(*slot).value;
}

// The number of kinds the calling thread has made scratch of so far, for
// tests.
int ThreadScratchKindsMade();

}  // namespace taviron

#endif
