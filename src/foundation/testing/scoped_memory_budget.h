#ifndef TAVIRON_FOUNDATION_TESTING_SCOPED_MEMORY_BUDGET_H
#define TAVIRON_FOUNDATION_TESTING_SCOPED_MEMORY_BUDGET_H

// Test-only: a memory budget of the test's choosing for as long as the
// object lives, so that a test can show a refusal on any machine.

#include "foundation/memory_budget.h"

namespace taviron {

class ScopedMemoryBudget {
 public:
  ScopedMemoryBudget(double bytes, const char* limit) : budget_{bytes, limit} {
    SetMemoryBudgetForTesting(&budget_);
  }
  ~ScopedMemoryBudget() { SetMemoryBudgetForTesting(nullptr); }
  ScopedMemoryBudget(const ScopedMemoryBudget&) = delete;
  ScopedMemoryBudget& operator=(const ScopedMemoryBudget&) = delete;

 private:
  const MemoryBudget budget_;
};

}  // namespace taviron

#endif
