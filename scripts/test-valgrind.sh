#!/usr/bin/env bash
# Runs the end-to-end tests of the ordinary build (preset native) with every run of Update under
# valgrind's memcheck: an invalid read or write, a use of uninitialised memory or a definite leak
# makes the run end with 99, which fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake --preset native >/dev/null
cmake --build --preset native -j"$jobs"
export UPDATE_TEST_WRAPPER="valgrind --quiet --error-exitcode=99 --leak-check=full \
--errors-for-leak-kinds=definite --show-leak-kinds=definite --track-origins=yes \
--suppressions=$PWD/tests/sanitizers/valgrind.supp"
ctest --preset native -L e2e -j"$jobs" --timeout 300
