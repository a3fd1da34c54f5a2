#!/usr/bin/env bash
# The whole test suite: installs what it needs, builds the three presets, runs the tests natively, checks
# the Windows builds, runs the Windows build under Wine, and repeats the suite under the sanitizers,
# valgrind and the fuzzers.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)
logs=build/test-logs
mkdir -p "$logs"

# Runs one stage with its output kept, so the closing summary can count what it ran.
stage() {
  local name=$1
  shift
  echo "== $name"
  "$@" 2>&1 | tee "$logs/$name.log"
}

# Tests run by the ctest invocations of a stage's log.
ctest_count() { grep -oE 'tests failed out of [0-9]+' "$logs/$1.log" | awk '{ n += $NF } END { print n + 0 }'; }

stage native bash -c "cmake --preset native >/dev/null && cmake --build --preset native -j$jobs && ctest --preset native -j$jobs"
stage windows bash scripts/check-windows-build.sh
stage wine bash tests/wine/check-stage.sh build/wine
stage scenarios bash tests/wine/run-scenarios.sh
stage sanitizers bash scripts/test-sanitizers.sh
stage valgrind bash scripts/test-valgrind.sh
stage fuzz bash scripts/fuzz.sh

native=$(ctest_count native)
sanitized=$(ctest_count sanitizers)
valgrind=$(ctest_count valgrind)
scenarios=$(grep -oE '^[0-9]+ passed, 0 failed$' "$logs/scenarios.log" | grep -oE '^[0-9]+' || echo 0)
echo
echo "native tests: $native; scenarios agreeing on winsim and Wine: $scenarios;" \
  "under the sanitizers: $sanitized; end-to-end under valgrind: $valgrind"
echo "all: $((native + scenarios + sanitized + valgrind)) passed, 0 failed"
