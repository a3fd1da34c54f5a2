#!/usr/bin/env bash
# Times whole runs of Update against the bare cost of starting a program, on simulated machines of
# growing size: median wall time, instructions (callgrind) and peak memory, each also as a ratio to
# the baseline. Then the same for Update.exe under wine64, when Wine is here.
#
#   bash scripts/bench.sh            the whole grid, native and Wine
#   BENCH_REPS=N                     wall-time repetitions per program and machine (default 7)
#   BENCH_WINE=0                     leave the Wine part out
#   BENCH_GRID="1000:1000 ..."       machines as subkeys:logs (default: 100, 1000, 10000 of each)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
source tests/wine/lib.sh
bash scripts/install-deps.sh >&2
BUILD=$ROOT/build/bench
WORK=$BUILD/machines
REPS=${BENCH_REPS:-7}
GRID=${BENCH_GRID:-"100:10 100:1000 100:10000 1000:10 1000:1000 1000:10000 10000:10 10000:1000 10000:10000"}

PRODUCT64="{3C71A0E4-5B2F-4D86-9E13-A7C4F2B96D05}"
UNINSTALL='HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'
PRODUCTS='HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Installer\Products'
USERDATA='HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Installer\UserData\S-1-5-18\Products'

echo "== building (Release, $BUILD)" >&2
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target Update bench_baseline winsim_msiexec fixture_files >/dev/null
FIXTURES=$BUILD/tests/fixtures

PACKAGE_CODE=$(msiinfo suminfo "$FIXTURES/product64.msi" | sed -n 's/^Revision number[^:]*: *//p')
PRODUCT_PACKED=$(packed_guid "$PRODUCT64")
PACKAGE_PACKED=$(packed_guid "$PACKAGE_CODE")

# The registry of a machine with the 64-bit product and n-1 other products in the uninstall list,
# each with the values an installer writes there (UTF-8 regedit text).
write_registry() {
  local n=$1
  awk -v n="$n" -v product="$PRODUCT64" -v un="$UNINSTALL" 'BEGIN {
    srand(n); hex = "0123456789ABCDEF"
    print "Windows Registry Editor Version 5.00\n"
    for (i = 1; i <= n; i++) {
      if (i == n) { code = product } else {
        g = ""; for (k = 0; k < 32; k++) g = g substr(hex, int(rand() * 16) + 1, 1)
        code = "{" substr(g,1,8) "-" substr(g,9,4) "-" substr(g,13,4) "-" substr(g,17,4) "-" substr(g,21,12) "}"
      }
      printf "[%s\\%s]\n\"DisplayName\"=\"Product %d\"\n\"DisplayVersion\"=\"1.%d.0\"\n", un, code, i, i % 100
      printf "\"Publisher\"=\"Maker %d\"\n\"InstallDate\"=\"20240101\"\n", i % 37
      printf "\"UninstallString\"=\"MsiExec.exe /X%s\"\n\"EstimatedSize\"=dword:%08x\n\"NoModify\"=dword:00000001\n\n", code, i
    }
  }'
  printf '[%s\\%s]\n"ProductName"="TALVERO2017"\n"PackageCode"="%s"\n"Version"=dword:011e0000\n\n' \
    "$PRODUCTS" "$PRODUCT_PACKED" "$PACKAGE_PACKED"
  printf '[%s\\%s\\InstallProperties]\n"LocalPackage"="C:\\\\Windows\\\\Installer\\\\product64.msi"\n\n' \
    "$USERDATA" "$PRODUCT_PACKED"
}

# The media folder: the program beside 64\Install.dat and 64\patch.msp.
write_media() {
  local media=$1 program=$2
  mkdir -p "$media/64"
  cp "$program" "$media/"
  cp "$FIXTURES/patch64.msp" "$media/64/patch.msp"
  printf '[Install]\r\nTitle=TALVERO2017 Build2306\r\nBuildVer=1.30.0\r\nInstIfc=false\r\nPackageCode=%s\r\n' \
    "$PACKAGE_PACKED" >"$media/64/Install.dat"
}

# n installer logs with distinct stamps in a fresh temp folder.
fill_logs() {
  local temp=$1 n=$2
  rm -rf "$temp"
  mkdir -p "$temp"
  (cd "$temp" && awk -v n="$n" 'BEGIN {
    for (i = 0; i < n; i++) {
      t = i * 3607
      printf "Install_TALVERO_%04d_%02d%02d_%02d%02d%02d.log\n", 2020 + int(i / 3000), 1 + int(t / 2419200) % 12,
        1 + int(t / 86400) % 28, int(t / 3600) % 24, int(t / 60) % 60, t % 60
    }
  }' | xargs touch)
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

# Instructions of one run, all of the process (the dynamic loader included).
instructions() {
  local out
  out=$(mktemp)
  valgrind --tool=callgrind --callgrind-out-file="$out" "$@" >/dev/null 2>&1 </dev/null
  sed -n 's/^summary: *//p; s/^totals: *//p' "$out" | head -1
  rm -f "$out"
}

peak_kib() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null </dev/null | tail -1; }

now_us() { local t=$EPOCHREALTIME; echo "${t/./}"; }

# How the run ended: "asked" when a box with Yes and No buttons was shown, else how many boxes.
run_end() {
  sed -n 's/.*"style":\([0-9]*\).*/\1/p' "$1/transcript.jsonl" 2>/dev/null |
    awk '{ n++; if ($1 % 16 == 3 || $1 % 16 == 4) q = 1 } END { print q ? "asked" : "no question, " n + 0 " box(es)" }'
}

native() {
  rm -rf "$WORK"
  mkdir -p "$WORK"
  local media=$WORK/media baseline=$WORK/media/Baseline
  write_media "$media" "$BUILD/UpdateExe/Update"
  cp "$BUILD/bench/bench_baseline" "$baseline"

  printf '\n== native Update on winsim, %d repetitions (baseline: start and look up the atom)\n' "$REPS"
  printf '%8s %6s | %9s %6s | %12s %6s | %9s %6s | %s\n' subkeys logs "wall ms" "x" instructions "x" "peak KiB" "x" "run ended"
  local grid base_instr="" base_kib=""
  for grid in $GRID; do
    local keys=${grid%%:*} logs=${grid##*:} machine=$WORK/m-$grid
    mkdir -p "$machine/registry" "$machine/drive_c/Windows/Installer"
    write_registry "$keys" >"$machine/registry/bench.reg"
    cp "$FIXTURES/product64.msi" "$machine/drive_c/Windows/Installer/"
    local temp=$machine/drive_c/users/user/AppData/Local/Temp
    export WINSIM_MACHINE=$machine WINSIM_ANSWERS=no WINSIM_QUIET=1

    # Warm the file cache and the machine's own set-up before timing.
    fill_logs "$temp" "$logs"; "$media/Update" </dev/null; "$baseline" </dev/null
    local walls=() bases=() rep t0 t1
    for ((rep = 0; rep < REPS; rep++)); do
      fill_logs "$temp" "$logs"
      : >"$machine/transcript.jsonl"
      t0=$(now_us); "$baseline" </dev/null; t1=$(now_us); bases+=($((t1 - t0)))
      t0=$(now_us); "$media/Update" </dev/null; t1=$(now_us); walls+=($((t1 - t0)))
    done
    local ended wall base
    ended=$(run_end "$machine")
    wall=$(printf '%s\n' "${walls[@]}" | median)
    base=$(printf '%s\n' "${bases[@]}" | median)

    [[ -n "$base_instr" ]] || base_instr=$(instructions "$baseline")
    [[ -n "$base_kib" ]] || base_kib=$(peak_kib "$baseline")
    fill_logs "$temp" "$logs"
    local instr kib
    instr=$(instructions "$media/Update")
    fill_logs "$temp" "$logs"
    kib=$(peak_kib "$media/Update")

    printf '%8d %6d | %9.1f %6s | %12d %6s | %9d %6s | %s\n' "$keys" "$logs" \
      "$(awk -v w="$wall" 'BEGIN { print w / 1000 }')" "$(ratio "$wall" "$base")" \
      "$instr" "$(ratio "$instr" "$base_instr")" "$kib" "$(ratio "$kib" "$base_kib")" "$ended"
    echo "$keys $logs $wall $base $instr $kib" >>"$WORK/results"
  done
  printf 'baseline: %d instructions, %d KiB peak; its wall time is measured beside every row\n' "$base_instr" "$base_kib"
  growth "$base_instr"
}

# How the run's own instructions (beyond the baseline) grow from one size to the next.
growth() {
  awk -v b="$1" '
    { extra[$1 ":" $2] = $5 - b }
    END {
      printf "growth of the run'"'"'s own instructions (beyond the baseline), x10 in one dimension:\n"
      split("10 1000 10000", L, " "); split("100 1000 10000", K, " ")
      for (l in L) for (i = 1; i < 3; i++) {
        a = K[i] ":" L[l]; c = K[i + 1] ":" L[l]
        if ((a in extra) && (c in extra) && extra[a] > 0)
          printf "  subkeys %5d -> %5d at %5d logs: x%.1f\n", K[i], K[i + 1], L[l], extra[c] / extra[a]
      }
      split("10 1000 10000", M, " ")
      for (k in K) for (i = 2; i < 3; i++) {
        a = K[k] ":" M[i]; c = K[k] ":" M[i + 1]
        if ((a in extra) && (c in extra) && extra[a] > 0)
          printf "  logs %5d -> %5d at %5d subkeys: x%.1f\n", M[i], M[i + 1], K[k], extra[c] / extra[a]
      }
    }' "$WORK/results"
}

# Update.exe under wine64 on a machine without the product: the run lists every uninstall subkey
# in both views, then warns. Timed from start until the warning is on screen (the run's work is
# done then; the box is closed by ending the process), against a Windows program that only starts.
wine_part() {
  local wine=/usr/lib/wine/wine64 win=$ROOT/build/bench-win64 dir=$BUILD/wine
  [[ -x "$wine" ]] || { echo "no $wine: Wine part left out"; return; }
  echo "== building windows-x64 ($win)" >&2
  cmake -S . -B "$win" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-x86_64.cmake" -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
  cmake --build "$win" -j"$(nproc)" --target Update StartOnly >/dev/null
  local tools=$ROOT/build/bench-wine-tools
  cmake -S tests/wine/tools -B "$tools" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
  cmake --build "$tools" -j"$(nproc)" --target MessageBoxProbe >/dev/null
  export WINEPREFIX=$dir/prefix WINEARCH=win64 WINELOADER=$wine LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  mkdir -p "$dir/media"
  cp "$win/UpdateExe/Update.exe" "$win/bench/StartOnly.exe" "$dir/media/"
  local n=90
  while [[ -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  local xvfb=$!
  export DISPLAY=:$n
  trap '/usr/lib/wine/wineserver -k 2>/dev/null; kill '"$xvfb"' 2>/dev/null' EXIT
  [[ -d "$WINEPREFIX" ]] || "$wine" wineboot -i >/dev/null 2>&1
  /usr/lib/wine/wineserver -p
  # Windows not managed: with no window manager on the display, Wine waits up to 2 s for one
  # to take each closed box off the screen.
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  "$wine" "$dir/media/StartOnly.exe"

  printf '\n== Update.exe under wine64, no product installed, %d repetitions (baseline: a program that only starts)\n' "$REPS"
  printf '%8s | %12s %14s %6s\n' subkeys "to warning ms" "start-only ms" "x"
  local keys
  for keys in 100 1000 10000; do
    "$wine" reg delete "$UNINSTALL" /f >/dev/null 2>&1 || true
    { printf '\xff\xfe'; write_registry "$keys" | sed '/^\[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes/,$d' |
      grep -v "$PRODUCT64" | iconv -f UTF-8 -t UTF-16LE; } >"$dir/bench.reg"
    "$wine" reg import "$dir/bench.reg" >/dev/null 2>&1
    local walls=() bases=() rep t0 t1 pid k
    for ((rep = 0; rep < REPS; rep++)); do
      t0=$(now_us); "$wine" "$dir/media/StartOnly.exe"; t1=$(now_us); bases+=($((t1 - t0)))
      t0=$(now_us)
      "$wine" "$dir/media/Update.exe" &
      pid=$!
      for ((k = 0; k < 3000; k++)); do
        xdotool search --onlyvisible --name "インストール" >/dev/null 2>&1 && break
        sleep 0.005
      done
      t1=$(now_us); walls+=($((t1 - t0)))
      kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
    done
    local wall base
    wall=$(printf '%s\n' "${walls[@]}" | median)
    base=$(printf '%s\n' "${bases[@]}" | median)
    printf '%8d | %12.1f %14.1f %6s\n' "$keys" "$(awk -v w="$wall" 'BEGIN { print w / 1000 }')" \
      "$(awk -v w="$base" 'BEGIN { print w / 1000 }')" "$(ratio "$wall" "$base")"
  done
  wine_whole_run "$wine" "$win/UpdateExe/Update.exe" "$tools/MessageBoxProbe.exe" "$dir"
}

# Waits until a visible window's title matches the pattern (xdotool's regular expression).
wait_window() {
  local k
  for ((k = 0; k < 3000; k++)); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && return 0
    sleep 0.005
  done
  echo "no window '$1' within 15 s" >&2
  return 1
}

# Clicks button id on the probe's box file once it is there; again while the box stays.
click_button() {
  local box=$1 id=$2 x y tries k
  for ((k = 0; k < 3000; k++)); do [[ -e "$box" ]] && break; sleep 0.005; done
  read -r x y < <(jq -r --argjson id "$id" '[.buttons[] | select(.id == $id)][0] | "\(.x) \(.y)"' "$box")
  for tries in 1 2 3; do
    xdotool mousemove "$x" "$y" click 1
    for ((k = 0; k < 300; k++)); do [[ -e "$box.gone" ]] && return 0; sleep 0.01; done
  done
  echo "the box $box stayed after clicking $id" >&2
  return 1
}

# The whole run under wine64 on a machine with the 64-bit product, 1,000 uninstall subkeys and
# 1,000 logs: start to the question on screen, the click on No to the interruption notice on
# screen, and the click on OK to the end of the process (the logs pruned). The time a box waits
# for its click is left out. Boxes are found by the stage's message-box probe and clicked.
wine_whole_run() {
  local wine=$1 program=$2 probe=$3 dir=$4 keys=1000 logs=1000
  local media=$dir/whole boxes=$dir/boxes temp=$WINEPREFIX/drive_c/users/$(id -un)/Temp
  rm -rf "$media" "$boxes"
  mkdir -p "$boxes" "$WINEPREFIX/drive_c/windows/Installer"
  write_media "$media" "$program"
  cp "$FIXTURES/product64.msi" "$WINEPREFIX/drive_c/windows/Installer/"
  "$wine" reg delete "$UNINSTALL" /f >/dev/null 2>&1 || true
  { printf '\xff\xfe'; write_registry "$keys" | iconv -f UTF-8 -t UTF-16LE; } >"$dir/whole.reg"
  "$wine" reg import "$dir/whole.reg" >/dev/null 2>&1
  "$wine" "$probe" "Z:${boxes//\//\\}" >/dev/null 2>&1 </dev/null &
  local probe_pid=$!

  printf '\n== Update.exe under wine64, the whole run answered No: %d subkeys, %d logs, %d repetitions\n' \
    "$keys" "$logs" "$REPS"
  printf '%11s %11s %11s | %9s %14s %6s | %s\n' "to question" "No->notice" "OK->end" "run ms" "start-only ms" "x" "logs left"
  local walls=() bases=() rep t0 t1 t2 t3 t4 t5 pid n=1 left
  for ((rep = 0; rep < REPS; rep++)); do
    fill_logs "$temp" "$logs"
    t0=$(now_us); "$wine" "$dir/media/StartOnly.exe"; t1=$(now_us); bases+=($((t1 - t0)))
    t0=$(now_us)
    "$wine" "$media/Update.exe" &
    pid=$!
    wait_window "TALVERO2017 Build2306"; t1=$(now_us)
    click_button "$boxes/box-$n.json" 7; t2=$(now_us)
    wait_window "^Update\$"; t3=$(now_us)
    click_button "$boxes/box-$((n + 1)).json" 1; t4=$(now_us)
    wait "$pid" || true
    t5=$(now_us)
    n=$((n + 2))
    left=$(find "$temp" -name 'Install_TALVERO_*.log' | wc -l)
    walls+=($((t1 - t0 + t3 - t2 + t5 - t4)))
    printf '%11.1f %11.1f %11.1f | %9.1f %14.1f %6s | %s\n' "$(awk -v a="$t1" -v b="$t0" 'BEGIN { print (a - b) / 1000 }')" \
      "$(awk -v a="$t3" -v b="$t2" 'BEGIN { print (a - b) / 1000 }')" "$(awk -v a="$t5" -v b="$t4" 'BEGIN { print (a - b) / 1000 }')" \
      "$(awk -v w="${walls[-1]}" 'BEGIN { print w / 1000 }')" "$(awk -v w="${bases[-1]}" 'BEGIN { print w / 1000 }')" \
      "$(ratio "${walls[-1]}" "${bases[-1]}")" "$left"
  done
  local wall base
  wall=$(printf '%s\n' "${walls[@]}" | median)
  base=$(printf '%s\n' "${bases[@]}" | median)
  printf 'median: the run %.1f ms, a bare start %.1f ms: x%s\n' "$(awk -v w="$wall" 'BEGIN { print w / 1000 }')" \
    "$(awk -v w="$base" 'BEGIN { print w / 1000 }')" "$(ratio "$wall" "$base")"
  touch "$boxes/stop"
  wait "$probe_pid" 2>/dev/null || true
}

native
[[ "${BENCH_WINE:-1}" == 0 ]] || wine_part
