#!/usr/bin/env bash
# Builds the execution and simulator tests with ThreadSanitizer and runs the
# ones that exercise the backend's worker thread, jobs, the job monitor, the
# shot threads, and the linear algebra library's opening, seats, guards and
# fork holds (a forked child that starts threads is left out: the sanitizer
# does not support it).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/tools/setup.sh"
export PATH="$root/.venv/bin:$PATH"
# ThreadSanitizer in a Debug build runs these tests up to 13 times slower
# (RunShotsTest.LoopCountsFollowTheExactProbabilities, 3.8 s against 0.3 s):
# the tests' bounds against a hang are raised ten times.
export TAVIRON_TEST_SLOWDOWN=10
build="$root/build/thread-sanitize"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTAVIRON_TSAN=ON >/dev/null
cmake --build "$build" --target execution_tests simulator_tests -j "$(nproc 2>/dev/null || echo 2)"
export TSAN_OPTIONS="halt_on_error=1"
# The programs run outside CTest, so each gets CTest's bound against a hang
# of the slowest build: 30 minutes, far above an honest run, named before CI
# stops the run.
bounded() {
  local status=0
  timeout --kill-after=30 1800 "$@" || status=$?
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "waited 1800 s for $(basename "$1") to end; gave up" >&2
  fi
  return "$status"
}
bounded "$build/execution_tests" --gtest_filter='BackendTest.*:RunPathsTest.*:JobMonitorTest.*:JobTest.*'
bounded "$build/simulator_tests" \
  --gtest_filter='ShotThreadPoolTest.*:RunShotsTest.*:LibraryOpeningTest.*:LibrarySeatsTest.*:LibraryCallGuardTest.*:LibraryForkHoldTest.*:-ShotThreadPoolTest.AForkedChildStartsAPoolOfItsOwn'
