/* Preloaded into a test's child interpreter (LD_PRELOAD): makes a chosen
 * allocation of the C library's allocator fail, as it fails when memory
 * runs out, so that a test can make each allocation of a call fail in turn,
 * alone or with others after it.
 * Only the thread that armed it is counted; any thread may ask whether the
 * armed allocation came, and disarm (a test's main thread, for the
 * allocations of a thread that runs no code of the test's own). */

#include <errno.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stddef.h>

void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);

/* The armed thread's allocations up to the next that fails: above 0 while
 * armed, 0 once the last came, -1 when disarmed. */
static atomic_long countdown = -1;
static _Atomic(pthread_t) armed_thread;
static atomic_long every = 0;
static atomic_int failed = 0;

/* The calling thread's allocation `n` from now (1: the next one) fails, and
 * after it every `then`-th one (1: all; 0: none), until disarmed: as when
 * memory stays short, and a few allocations that fit the room left still
 * succeed. An `n` of 0 disarms, from any thread. */
void fail_allocations(long n, long then) {
  atomic_store(&countdown, -1);
  atomic_store(&armed_thread, pthread_self());
  atomic_store(&every, then);
  atomic_store(&failed, 0);
  atomic_store(&countdown, n > 0 ? n : -1);
}

/* The calling thread's allocation `n` from now fails, that one alone; 0
 * disarms. */
void fail_allocation(long n) { fail_allocations(n, 0); }

/* Whether the armed allocation came and failed. */
int allocation_failed(void) { return atomic_load(&failed); }

static int fails_now(void) {
  if (atomic_load(&countdown) <= 0 || !pthread_equal(atomic_load(&armed_thread), pthread_self())) {
    return 0;
  }
  /* 1 before this allocation: this one fails (below 1, disarmed meanwhile). */
  if (atomic_fetch_sub(&countdown, 1) != 1) return 0;
  /* Counts on to the next one that fails, unless disarmed meanwhile. */
  long came = 0;
  const long then = atomic_load(&every);
  if (then > 0) atomic_compare_exchange_strong(&countdown, &came, then);
  atomic_store(&failed, 1);
  errno = ENOMEM;
  return 1;
}

void* malloc(size_t size) { return fails_now() ? NULL : __libc_malloc(size); }

void* calloc(size_t count, size_t size) {
  return fails_now() ? NULL : __libc_calloc(count, size);
}

void* realloc(void* pointer, size_t size) {
  return fails_now() ? NULL : __libc_realloc(pointer, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
  if (fails_now()) return ENOMEM;
  void* p = __libc_memalign(alignment, size);
  if (p == NULL) return ENOMEM;
  *out = p;
  return 0;
}

void* aligned_alloc(size_t alignment, size_t size) {
  return fails_now() ? NULL : __libc_memalign(alignment, size);
}

void* memalign(size_t alignment, size_t size) {
  return fails_now() ? NULL : __libc_memalign(alignment, size);
}
