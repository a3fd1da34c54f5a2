#!/usr/bin/env bash
# Builds the native program and every test with AddressSanitizer and UndefinedBehaviorSanitizer
# (the preset "asan") and runs the whole test suite under them; the end-to-end tests run the
# sanitized Update. Any report fails the run. UPDATE_VALGRIND=1 also runs the end-to-end tests of
# the ordinary build with Update under valgrind's memcheck.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

echo "== sanitized build (build/asan)"
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$jobs"

echo "== the test suite under the sanitizers"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Tests that time themselves run alone afterwards: under the sanitizers and a full machine their
# limits measure the load, not the code.
timed='StaysFast'
ctest --preset asan -j"$jobs" -E "$timed"
ctest --preset asan -R "$timed"

if [[ "${UPDATE_VALGRIND:-0}" == 1 ]]; then
  bash scripts/test-valgrind.sh
fi
