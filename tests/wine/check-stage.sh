#!/bin/bash
# Checks the Wine stage itself: a fresh prefix, the two editions installed by Wine's msiexec and exported,
# and a known program (StageFixture.exe) run twice, once with answers and once with the default buttons.
#   tests/wine/check-stage.sh [BUILD_DIR]     (default build/wine)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath -m "${1:-$root/build/wine}")
stage_sh=$root/tests/wine/stage.sh
source "$root/tests/wine/lib.sh"
start=$SECONDS

fail=0
check() { # what expected actual
  if [[ "$2" == "$3" ]]; then
    echo "  ok    $1"
  else
    printf '  FAIL  %s\n    expected: %s\n    actual:   %s\n' "$1" "$2" "$3"
    fail=1
  fi
}

echo "== stage tools (at $((SECONDS - start)) s)"
cmake -S "$root/tests/wine/tools" -B "$build/tools" --toolchain "$root/cmake/mingw-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
cmake --build "$build/tools" -j"$(nproc)" >/dev/null

echo "== prefix (at $((SECONDS - start)) s)"
trap 'bash "$stage_sh" stop --stage "$build/stage"' EXIT
bash "$stage_sh" prepare --stage "$build/stage" --tools "$build/tools"

echo "== editions installed by Wine's msiexec (at $((SECONDS - start)) s)"
packages=$build/packages
build_editions "$packages"
bash "$stage_sh" install --stage "$build/stage" --out "$build/machines" "$packages/edition64.msi" "$packages/edition32.msi"

for edition in edition64 edition32; do
  reg=$build/machines/$edition/registry/$edition.reg
  code=${EDITION_CODES[$edition]}
  packed_code=$(reg_text "$reg" | sed -n 's/^\[HKEY_LOCAL_MACHINE\\Software\\Classes\\Installer\\Products\\\([0-9A-F]*\)\]$/\1/p')
  package_code=$(msiinfo suminfo "$packages/$edition.msi" | sed -n 's/^Revision number (UUID): *//p')
  packed_package=$(packed_guid "$package_code")
  view=Microsoft; [[ $edition == edition32 ]] && view='Wow6432Node\\Microsoft'
  check "$edition: uninstall entry in its view" 1 \
    "$(reg_text "$reg" | grep -cx "\[HKEY_LOCAL_MACHINE\\\\Software\\\\$view\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\$code\]")"
  check "$edition: registered package code" "\"PackageCode\"=\"$packed_package\"" "$(reg_text "$reg" | grep '^"PackageCode"=')"
  local_package=$(reg_text "$reg" | sed -n 's/^"LocalPackage"="[Cc]:\\\\\(.*\)"$/\1/p' | sed 's/\\\\/\//g')
  check "$edition: cached package kept with the registry" "$code" \
    "$(msiinfo export "$build/machines/$edition/drive_c/$local_package" Property 2>/dev/null | tr -d '\r' |
       awk -F'\t' '$1 == "ProductCode" { print $2 }')"
  check "$edition: product key from its code" 32 "${#packed_code}"
done

echo "== a known program: both editions, answers ok then no (at $((SECONDS - start)) s)"
out1=$build/runs/answers
bash "$stage_sh" run --stage "$build/stage" --exe "$build/tools/StageFixture.exe" --out "$out1" \
  --machine "$build/machines/edition64" --machine "$build/machines/edition32" --folder "検査" --answers ok,no
user=$(id -un)
check "transcript" \
  '{"caption":"ステージ検査 インストール","text":"検査用の警告です。\n\n表示を確認してください。\n","style":48,"answer":1}
{"caption":"ステージ検査 インストール","text":"ステージ検査 のセットアップを開始します。\nこの文は中継の記録で切られるほど長くしてあります。最後まで読めれば成功です。\nよろしいですか？\n\n","style":36,"answer":7}' \
  "$(cat "$out1/transcript.jsonl")"
check "installer call recorded" \
  "{\"cmdline\":\"/i \\\"Z:\\\\検査\\\\表.msi\\\" /l*v \\\"C:\\\\users\\\\$user\\\\Temp\\\\StageFixture.log\\\" /qb+\"}" \
  "$(cat "$out1/msiexec.jsonl")"
check "installer log written" 1 "$(grep -c '^Command line: /i ' "$out1/temp/StageFixture.log" 2>/dev/null)"
check "exit code" 7 "$(cat "$out1/exit-code")"
check "media folder as the program saw it" "$(printf 'Z:%s' "${build//\//\\}")\\stage\\runs\\検査" "$(cat "$out1/media-path")"
check "screenshots" "box-1.png box-2.png" "$(cd "$out1" && ls box-*.png | paste -sd' ')"
check "both editions registered" "2" "$(WINEPREFIX=$build/stage/prefix WINEDEBUG=-all /usr/lib/wine/wine64 reg query \
  'HKLM\Software\Classes\Installer\Products' 2>/dev/null | grep -ciE '\\(4E0A17C3F2B568D4E9317A4C2F9BD650|91B6D2F8A04E3C745B8DE1A9C3076F42)\s*$')"

echo "== the same program: the 32-bit edition only, default buttons (at $((SECONDS - start)) s)"
out2=$build/runs/defaults
bash "$stage_sh" run --stage "$build/stage" --exe "$build/tools/StageFixture.exe" --out "$out2" \
  --machine "$build/machines/edition32"
check "answers by default buttons" "1 6" "$(jq -r .answer "$out2/transcript.jsonl" | paste -sd' ')"
check "exit code" 6 "$(cat "$out2/exit-code")"
check "previous run's registry gone" "0 1" "$(for k in 'Software\Microsoft' 'Software\Wow6432Node\Microsoft'; do
  WINEPREFIX=$build/stage/prefix WINEDEBUG=-all /usr/lib/wine/wine64 reg query \
    "HKLM\\$k\\Windows\\CurrentVersion\\Uninstall" 2>/dev/null | grep -ciE '\{(3C71A0E4|8F2D6B19)-' || true; done | paste -sd' ')"

echo "Wine stage checked in $((SECONDS - start)) s"
if ((fail)); then
  echo "Wine stage check FAILED"
  exit 1
fi
