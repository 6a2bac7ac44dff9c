#include "foundation/thread_storage.h"

#include <exception>

namespace taviron {

void ClaimThreadStorage() {
  // The module's block: any one of its thread-local variables claims it.
  [[maybe_unused]] static thread_local volatile int claimed = 0;
  claimed = 1;
  // The C++ run time's block, which holds the thread's exception state.
  static_cast<void>(std::uncaught_exceptions());
}

}  // namespace taviron
