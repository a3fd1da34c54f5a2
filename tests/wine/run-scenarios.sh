#!/bin/bash
# The scenario table (tests/scenarios/scenarios.tsv) on winsim and under Wine; both must agree.
# Needs the native and windows-x64 builds. Skipped only where wine64 cannot start at all.
#   tests/wine/run-scenarios.sh [NAME...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
wine64=/usr/lib/wine/wine64
if ! version=$("$wine64" --version 2>&1); then
  echo "SKIPPED: the scenarios need wine64, which cannot start here: ${version:-no $wine64}"
  exit 0
fi
exec bash "$root/tests/scenarios/run.sh" --work "$root/build/scenarios" --artifacts "$root/artifacts/wine" "$@"
