/* Preloaded into a test's child interpreter (LD_PRELOAD): makes one chosen
 * allocation of the C library's allocator fail, as it fails when memory
 * runs out, so that a test can make each allocation of a call fail in turn.
 * Only the thread that armed it is counted. */

#include <errno.h>
#include <stddef.h>

void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);

static __thread long countdown = 0;
static __thread int failed = 0;

/* The calling thread's allocation `n` from now (1: the next one) fails;
 * 0 disarms. */
void fail_allocation(long n) {
  countdown = n;
  failed = 0;
}

/* Whether the armed allocation came and failed. */
int allocation_failed(void) { return failed; }

static int fails_now(void) {
  if (countdown <= 0) return 0;
  if (--countdown > 0) return 0;
  failed = 1;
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
