#include "simulator/thread_scratch.h"

#include <pthread.h>

#include <array>
#include <atomic>
#include <new>
#include <stdexcept>
#include <string>

namespace taviron {

namespace thread_scratch_detail {

namespace {

using Shelf = std::array<std::unique_ptr<Item>, static_cast<size_t>(ScratchKind::kCount)>;

void DeleteShelf(void* shelf) { delete static_cast<Shelf*>(shelf); }

// The key under which each thread keeps its shelf: the thread library runs
// DeleteShelf on a thread's shelf when the thread ends. Made as the code
// loads, so that no fork catches it half made; should that fail (the
// process has used up its keys), each use tries again, and the key that is
// made first is kept.
constexpr long kNoKey = -1;
std::atomic<long> shelf_key{kNoKey};

long TryToMakeShelfKey() {
  long key = shelf_key.load();
  if (key != kNoKey) return key;
  pthread_key_t made;
  if (pthread_key_create(&made, &DeleteShelf) != 0) return kNoKey;
  if (shelf_key.compare_exchange_strong(key, static_cast<long>(made))) return static_cast<long>(made);
  pthread_key_delete(made);  // another thread's key came first
  return key;
}

const bool shelf_key_tried_at_load = TryToMakeShelfKey() != kNoKey;

pthread_key_t ShelfKey() {
  const long key = TryToMakeShelfKey();
  if (key == kNoKey) throw std::bad_alloc();
  return static_cast<pthread_key_t>(key);
}

Shelf* ThreadShelf(bool make) {
  const pthread_key_t key = ShelfKey();
  Shelf* shelf = static_cast<Shelf*>(pthread_getspecific(key));
  if (shelf != nullptr || !make) return shelf;
  auto made = std::make_unique<Shelf>();
  // Owned by the key from here: DeleteShelf deletes it with the thread.
  if (pthread_setspecific(key, made.get()) != 0) throw std::bad_alloc();
  return made.release();
}

}  // namespace

std::unique_ptr<Item>& Slot(ScratchKind kind) {
  return (*ThreadShelf(true))[static_cast<size_t>(kind)];
}

void KindOfAnotherType(ScratchKind kind) {
  throw std::logic_error("two types of thread scratch share kind " +
                         std::to_string(static_cast<int>(kind)));
}

}  // namespace thread_scratch_detail

int ThreadScratchKindsMade() {
  const thread_scratch_detail::Shelf* shelf = thread_scratch_detail::ThreadShelf(false);
  int made = 0;
  if (shelf != nullptr) {
    for (const auto& item : *shelf) made += item != nullptr;
  }
  return made;
}

}  // namespace taviron
