#!/usr/bin/env bash
# Builds the C++ tests with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs them; any sanitizer report fails the run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/tools/setup.sh"
export PATH="$root/.venv/bin:$PATH"
# A Debug build under both sanitizers runs the slowest test 24 times slower
# than a release build (SvdRoutesTest, 384 s against 16 s with eight tests at
# once on a machine kept busy five times over): the tests' bounds against a
# hang, and CTest's timeout of 300 s, are raised 13 times, to ten times that
# (CTest's up to 30 minutes, so that a hang is named before CI stops the run).
export TAVIRON_TEST_SLOWDOWN=13
jobs=$(nproc 2>/dev/null || echo 2)
build="$root/build/sanitize"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTAVIRON_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
