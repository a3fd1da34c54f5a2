#!/usr/bin/env bash
# The whole test suite: installs what it needs, builds the three presets, runs the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)

echo "== native build and tests"
cmake --preset native >/dev/null
cmake --build --preset native -j"$jobs"
ctest --preset native -j"$jobs"

echo "== Windows builds"
bash scripts/check-windows-build.sh

echo "== the Wine stage"
bash tests/wine/check-stage.sh build/wine; bash tests/wine/run-scenarios.sh
