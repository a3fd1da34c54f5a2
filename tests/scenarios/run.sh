#!/bin/bash
# Runs every scenario of scenarios.tsv twice: the native Update on winsim, and the Windows Update.exe
# under wine64 on the Wine stage. Both start from the same machine state, the registry that Wine's own
# msiexec wrote when it installed the products. Both runs must show the same message boxes, make the same
# installer calls and leave the same temp folder, once paths, time stamps and temporary names are
# normalised; and what they did must be what the table expects, and where tests/scenarios/expected/<name>.txt
# exists, exactly the description it holds.
#   tests/scenarios/run.sh [--native DIR] [--windows DIR] [--work DIR] [--artifacts DIR] [NAME...]
# Screenshots of the boxes shown under Wine go to ARTIFACTS/<scenario>/box-N.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
native=$root/build/native windows=$root/build/windows-x64 work=$root/build/scenarios artifacts=$root/artifacts/wine
only=()
while (($#)); do
  case $1 in
    --native) native=$(realpath -m "$2"); shift 2 ;;
    --windows) windows=$(realpath -m "$2"); shift 2 ;;
    --work) work=$(realpath -m "$2"); shift 2 ;;
    --artifacts) artifacts=$(realpath -m "$2"); shift 2 ;;
    -*) echo "run.sh: unknown option $1" >&2; exit 2 ;;
    *) only+=("$1"); shift ;;
  esac
done
source "$root/tests/wine/lib.sh"
stage_sh=$root/tests/wine/stage.sh
table=$root/tests/scenarios/scenarios.tsv
expected=$root/tests/scenarios/expected
start=$SECONDS

die() { echo "scenarios: $*" >&2; exit 1; }

update_native=$native/UpdateExe/Update
update_exe=$windows/UpdateExe/Update.exe
fixtures=$native/tests/fixtures
[[ -x $update_native && -f $update_exe && -f $fixtures/patch64.msp ]] ||
  die "build the native and windows-x64 presets first"
cache_atom() { sed -n 's/^UPDATE_INSTALLER_ATOM:[A-Z]*=//p' "$1/CMakeCache.txt"; }
atom=$(cache_atom "$windows")
[[ -n $atom && $atom == "$(cache_atom "$native")" ]] || die "the two builds name different installer atoms"

# The table's rows that were asked for, comments and the header left out.
selected_rows() {
  local line name
  while IFS= read -r line; do
    name=${line%%$'\t'*}
    [[ -z $name || $name == \#* || $name == name ]] && continue
    if ((${#only[@]})) && [[ " ${only[*]} " != *" $name "* ]]; then continue; fi
    printf '%s\n' "$line"
  done <"$table"
}

# The packages behind the items of the installed column: the editions, and the prerequisite installed from
# the media's own package (ifc) or from another build of it with the same product code (ifc-other).
declare -A item_package=([64]=$work/packages/edition64.msi [32]=$work/packages/edition32.msi
                         [ifc]=$fixtures/ifcsvrr300_setup_1008_jp.msi [ifc-other]=$fixtures/ifcsvrr300-rebuild.msi)
machine_of() { # item
  [[ -v item_package[$1] ]] || die "unknown installed item $1"
  echo "$work/machines/$(basename "${item_package[$1]}" .msi)"
}
installed_items() { [[ $1 == - ]] || tr + '\n' <<<"$1"; }

echo "== stage: prefix and products installed by Wine's msiexec (at $((SECONDS - start)) s)"
cmake -S "$root/tests/wine/tools" -B "$work/tools" --toolchain "$root/cmake/mingw-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
cmake --build "$work/tools" -j"$(nproc)" >/dev/null
trap 'bash "$stage_sh" stop --stage "$work/stage"' EXIT
bash "$stage_sh" prepare --stage "$work/stage" --tools "$work/tools"
build_editions "$work/packages" >/dev/null
# The editions always; the prerequisite only for the rows that have it installed.
packages=("${item_package[64]}" "${item_package[32]}")
while read -r item; do
  machine_of "$item" >/dev/null
  if [[ $item == ifc* ]]; then packages+=("${item_package[$item]}"); fi
done < <(selected_rows | cut -f2 | while read -r cell; do installed_items "$cell"; done | sort -u)
bash "$stage_sh" install --stage "$work/stage" --out "$work/machines" "${packages[@]}"
declare -A registered_package
for bits in 64 32; do
  registered_package[$bits]=$(reg_text "$work/machines/edition$bits/registry/edition$bits.reg" |
                              sed -n 's/^"PackageCode"="\(.*\)"$/\1/p')
  [[ -n ${registered_package[$bits]} ]] || die "edition$bits: no package code registered"
done

# REG_MULTI_SZ of ASCII items in regedit's hex(7) form.
multi_sz() {
  local item hex="" i
  for item in "$@"; do
    for ((i = 0; i < ${#item}; i++)); do hex+=$(printf '%02x,00,' "'${item:i:1}"); done
    hex+="00,00,"
  done
  echo "hex(7):${hex}00,00"
}

# The Installer's record of the edition's patch on its product, in a patch state (1 applied, 2 superseded).
patch_reg() { # bits state
  local patch=$fixtures/patch$1.msp product patch_code
  product=$(packed_guid "${EDITION_CODES[edition$1]}")
  patch_code=$(packed_guid "$(msiinfo suminfo "$patch" | sed -n 's/^Revision number (UUID): *//p')")
  cat <<EOF
Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\\Software\\Classes\\Installer\\Products\\$product\\Patches]
"Patches"=$(multi_sz "$patch_code")
"$patch_code"=":Patch"

[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Products\\$product\\Patches\\$patch_code]
"State"=dword:0000000$2

EOF
}

# Install.dat in code page 932: the default keys, then the row's overrides in their place.
install_dat() { # bits settings
  local -a keys=(Title BuildVer PackageCode)
  local -A value=([Title]="TALVERO2017 Build2305 アップデートモジュール" [BuildVer]=1.30.2305
                  [PackageCode]=${registered_package[$1]:-})
  local pair
  if [[ $2 != - ]]; then
    IFS=';' read -r -a pairs <<<"$2"
    for pair in "${pairs[@]}"; do
      [[ -v value[${pair%%=*}] ]] || keys+=("${pair%%=*}")
      value[${pair%%=*}]=${pair#*=}
    done
  fi
  { echo "[Install]"; for pair in "${keys[@]}"; do echo "$pair=${value[$pair]}"; done; } |
    sed 's/$/\r/' | iconv -f UTF-8 -t CP932
}

# The scenario's own state, shared by both sides: media/, state/ (a machine folder), temp/.
prepare_case() { # dir installed settings media state
  local dir=$1 bits=64 item
  [[ $2 == 32 ]] && bits=32
  rm -rf "$dir"
  mkdir -p "$dir/media/$bits" "$dir/state/registry" "$dir/temp"
  install_dat "$bits" "$3" >"$dir/media/$bits/Install.dat"
  for item in $4; do
    case $item in
      patch) cp "$fixtures/patch$bits.msp" "$dir/media/$bits/patch.msp" ;;
      ifc) mkdir -p "$dir/media/$bits/IFC" && cp "$fixtures/ifcsvrr300_setup_1008_jp.msi" "$dir/media/$bits/IFC/" ;;
      -) ;;
      *) die "unknown media item $item" ;;
    esac
  done
  for item in $5; do
    case $item in
      applied) patch_reg "$bits" 1 >"$dir/state/registry/patch.reg" ;;
      superseded) patch_reg "$bits" 2 >"$dir/state/registry/patch.reg" ;;
      oldlogs) for i in 1 2 3 4 5 6 7; do echo old >"$dir/temp/Install_TALVERO_2010_0101_00000$i.log"; done ;;
      atom | -) ;;
      *) die "unknown state item $item" ;;
    esac
  done
}

# What a run did, one line an event, with the names that differ between the two systems normalised:
# the temp folder, the media folder, log stamps of today (old logs date from 2010) and temporary names.
# The temp folder's names are listed once each after normalising: two installer runs within one second
# share one log, so the number of today's logs depends on the clock.
describe() { # out-dir media-path
  local out=$1 media=$2 caption text style answer line
  echo "exit $(cat "$out/exit-code")"
  jq -r '[.caption, .text, .style, .answer] | @tsv' "$out/transcript.jsonl" |
    while IFS=$'\t' read -r caption text style answer; do
      printf 'box %s | %s | style 0x%02x | answer %d\n' "$caption" "$text" "$style" "$answer"
    done
  jq -r '.cmdline' "$out/msiexec.jsonl" | while IFS= read -r line; do echo "call ${line//"$media"/<media>}"; done
  (cd "$out/temp" && find . -mindepth 1 -printf 'temp %P\n' | LC_ALL=C sort)
}

normalise() {
  sed -E 's/C:\\Users\\[^\\]+\\AppData\\Local\\Temp\\/<temp>\\/gI; s/C:\\users\\[^\\]+\\Temp\\/<temp>\\/gI
          s/Install_TALVERO_20[2-9][0-9]_[0-9]{4}_[0-9]{6}\.log/Install_TALVERO_<now>.log/g
          s/tmp[0-9A-F]{1,4}\.tmp/tmp<n>.tmp/gI'
}

# boxes=STYLES calls=VERBS temp=N of a description.
summary() {
  local boxes calls
  boxes=$(sed -n 's/^box .* | style \(0x[0-9a-f]*\) | .*/\1/p' "$1" | paste -sd,)
  calls=$(sed -n 's/^call \([^ ]*\).*/\1/p' "$1" | paste -sd,)
  echo "boxes=${boxes:--} calls=${calls:--} temp=$(grep -c '^temp ' "$1" || true)"
}

# The arguments of an args cell, one a line: split at blanks, quotes keeping blanks inside one argument.
arguments() { xargs printf '%s\n' <<<"$1"; }

run_winsim() { # name dir installed folder args answers atom?
  local side=$work/winsim/$1 machine item
  rm -rf "$side"
  machine=$side/machine
  mkdir -p "$machine" "$side/out"
  for item in $(installed_items "$3"); do cp -a "$(machine_of "$item")/." "$machine/"; done
  cp -a "$2/state/." "$machine/"
  [[ $7 == yes ]] && printf '[machine]\nAtoms=%s\n' "$atom" >"$machine/machine.ini"
  local temp=$machine/drive_c/Users/user/AppData/Local/Temp media=$side/runs/$4
  mkdir -p "$temp" "$media"
  cp -a "$2/temp/." "$temp/"
  cp -a "$2/media/." "$media/"
  cp "$update_native" "$media/Update.exe"
  local args=() rc=0
  [[ $5 != - ]] && mapfile -t args < <(arguments "$5")
  env WINSIM_MACHINE="$machine" WINSIM_QUIET=1 ${6:+WINSIM_ANSWERS="$6"} "$media/Update.exe" "${args[@]}" \
    </dev/null >"$side/out/output.log" 2>&1 || rc=$?
  echo "$rc" >"$side/out/exit-code"
  touch "$machine/transcript.jsonl" "$machine/msiexec.jsonl"
  cp "$machine/transcript.jsonl" "$machine/msiexec.jsonl" "$side/out/"
  mkdir -p "$side/out/temp"
  cp -a "$temp/." "$side/out/temp/"
  local path
  path=$(realpath -m "$media")
  printf 'Z:%s' "${path//\//\\}" >"$side/out/media-path"
}

run_wine() { # name dir installed folder args answers atom?
  local out=$work/wine/$1 options=() item
  for item in $(installed_items "$3"); do options+=(--machine "$(machine_of "$item")"); done
  local arg
  [[ $5 != - ]] && while IFS= read -r arg; do options+=(--arg "$arg"); done < <(arguments "$5")
  [[ -n $6 ]] && options+=(--answers "$6")
  [[ $7 == yes ]] && options+=(--atom "$atom")
  bash "$stage_sh" run --stage "$work/stage" --exe "$update_exe" --out "$out" --machine "$2/state" \
    --media "$2/media" --folder "$4" --temp "$2/temp" "${options[@]}"
  rm -rf "${artifacts:?}/$1"
  mkdir -p "$artifacts/$1"
  find "$out" -maxdepth 1 -name 'box-*.png' -exec cp {} "$artifacts/$1/" \;
}

passed=0 failed=0
while IFS=$'\t' read -r -u 3 name installed settings media state folder args answers expect note; do
  dir=$work/cases/$name
  prepare_case "$dir" "$installed" "$settings" "$media" "$state"
  has_atom=no
  [[ " $state " == *" atom "* ]] && has_atom=yes
  [[ $answers == - ]] && answers=""
  run_winsim "$name" "$dir" "$installed" "$folder" "$args" "$answers" "$has_atom"
  wine_start=$SECONDS
  if ! run_wine "$name" "$dir" "$installed" "$folder" "$args" "$answers" "$has_atom" 2>"$dir/wine-error.log"; then
    echo "DIFFER  $name: the Wine run did not finish: $(tail -1 "$dir/wine-error.log")"
    failed=$((failed + 1))
    continue
  fi
  mkdir -p "$work/compare"
  for side in winsim wine; do
    out=$work/$side/$name
    [[ $side == winsim ]] && out=$out/out
    describe "$out" "$(cat "$out/media-path")" | normalise | awk '!/^temp / || !seen[$0]++' >"$work/compare/$name.$side"
  done
  differences=$(diff -u --label winsim --label wine "$work/compare/$name.winsim" "$work/compare/$name.wine" || true)
  got=$(summary "$work/compare/$name.winsim")
  unexpected=""
  if [[ -f $expected/$name.txt ]]; then
    unexpected=$(diff -u --label expected --label winsim "$expected/$name.txt" "$work/compare/$name.winsim" || true)
  fi
  if [[ -z $differences && -z $unexpected && $got == "$expect" ]]; then
    echo "agree   $name (Wine run $((SECONDS - wine_start)) s)"
    passed=$((passed + 1))
  else
    echo "DIFFER  $name"
    [[ -n $differences ]] && sed 's/^/    /' <<<"$differences"
    [[ $got != "$expect" ]] && echo "    the table expects: $expect" && echo "    winsim gave:       $got"
    [[ -n $unexpected ]] && echo "    not the expected description:" && sed 's/^/    /' <<<"$unexpected"
    failed=$((failed + 1))
  fi
  [[ $note != - ]] && echo "    note: $note"
done 3< <(selected_rows)

echo "Scenarios run in $((SECONDS - start)) s; screenshots in $artifacts"
echo "$passed passed, $failed failed"
((failed == 0))
