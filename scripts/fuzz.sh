#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz", clang) and runs each for a bounded time, starting from
# its checked-in seeds. FUZZ_SECONDS sets the time per target (default 60); FUZZ_TARGETS picks some.
# Fails when any target crashes; the input that did it is kept in build/fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-60}"
targets="${FUZZ_TARGETS:-fuzz_packguid fuzz_settings_text fuzz_cstring fuzz_profile fuzz_registry}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"

findings=build/fuzz/findings
mkdir -p "$findings"
pids=()
for target in $targets; do
  # A scratch corpus per run: the seeds stay as checked in.
  corpus=$(mktemp -d)
  cp tests/fuzz/seeds/"$target"/* "$corpus"/
  ( build/fuzz/tests/fuzz/"$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
      -max_len=4096 -artifact_prefix="$findings/$target-" -print_final_stats=1 "$corpus" \
      >"$findings/$target.log" 2>&1
    status=$?
    rm -rf "$corpus"
    exit $status ) &
  pids+=("$!:$target")
done

failed=0
for entry in "${pids[@]}"; do
  if wait "${entry%%:*}"; then
    echo "${entry#*:}: no crash in ${seconds}s ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$findings/${entry#*:}.log" | grep -o '[0-9]*$') runs)"
  else
    echo "${entry#*:}: FAILED, see $findings/${entry#*:}.log" >&2
    grep -m3 -E 'ERROR|runtime error|deadly signal|Test unit written' "$findings/${entry#*:}.log" >&2 || true
    failed=1
  fi
done
exit $failed
