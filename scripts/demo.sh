#!/usr/bin/env bash
# Runs Update on the demo machine: TALVERO2017 1.30.2200 (64-bit) installed, the 1.30.2305 update with
# the IFCsvrR300 prerequisite on C:\Media. Message boxes are asked on this terminal. Every run starts
# from a fresh copy of the machine, so it behaves the same each time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset native >/dev/null
cmake --build --preset native -j"$(nproc)" --target demo_machine

machine=$(mktemp -d "${TMPDIR:-/tmp}/update-demo.XXXXXX")
cp -r build/native/demo/machine/. "$machine"

echo "== Running C:\\Media\\Update on the machine $machine"
status=0
WINSIM_MACHINE=$machine "$machine/drive_c/Media/Update" || status=$?
echo "Update ended with exit code $status"

temp=$machine/drive_c/Users/user/AppData/Local/Temp
echo
echo "== What the run left"
echo "message boxes shown:       $machine/transcript.jsonl"
echo "programs started:          $machine/shell.jsonl"
echo "installer calls recorded:  $machine/msiexec.jsonl"
echo "installer logs:            $temp"
for file in "$machine/transcript.jsonl" "$machine/msiexec.jsonl"; do
  if [ -f "$file" ]; then
    echo
    echo "-- $(basename "$file")"
    cat "$file"
  fi
done
echo
echo "-- logs"
ls -1 "$temp" 2>/dev/null | grep '^Install_' || echo "(none)"
