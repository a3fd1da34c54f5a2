#!/bin/bash
# Runs Windows programs under wine64 on an Xvfb display, the way a user on a Japanese Windows would,
# and records what they show. One prefix, one wineserver and one message-box probe serve many runs.
#
#   stage.sh prepare --stage DIR --tools DIR
#       a fresh prefix in DIR/prefix (ja_JP.UTF-8, so code page 932; Japanese fonts), an Xvfb display,
#       a persistent wineserver. TOOLS holds the stage's Windows programs (msiexec.exe, MessageBoxProbe.exe,
#       GlobalAtom.exe).
#   stage.sh install --stage DIR --out DIR PACKAGE.msi...
#       installs each package with Wine's own msiexec, exports what the Installer registered as a machine
#       folder OUT/<package name>/ (registry/<package name>.reg, drive_c/ with the cached package), then
#       removes the product again. These folders are the registry state of runs, here and on winsim.
#   stage.sh run --stage DIR --exe FILE --out DIR [--machine DIR]... [--media DIR] [--folder NAME]
#                [--args TEXT | --arg ARG...] [--answers LIST] [--msiexec-exit N] [--timeout SECONDS]
#                [--temp DIR] [--atom NAME]
#       copies FILE as Update.exe into a fresh folder NAME (default "media") with the contents of MEDIA,
#       gives the prefix the registry and drive_c of each MACHINE (instead of the previous run's), runs the
#       program with ARGS (split at blanks; each --arg is one argument, exactly) and answers its message boxes by clicking: LIST is
#       comma-separated yes/no/ok/cancel/abort/retry/ignore or numbers, used in order, then the default
#       button. OUT receives transcript.jsonl ({"caption","text","style","answer"} a box), msiexec.jsonl
#       (the recorded installer calls), box-N.png, temp/ (the temp folder after the run), exit-code,
#       media-path (the folder as the program saw it) and relay.log. The temp folder starts with the contents
#       of DIR (else empty); the global atom NAME exists while the program runs.
#   stage.sh stop --stage DIR
set -euo pipefail

WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
TEMP_DIR_IN_PREFIX="drive_c/users/$(id -un)/Temp"

die() { echo "stage: $*" >&2; exit 1; }

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# The environment every Wine call of the stage gets.
stage_env() {
  export WINEPREFIX="$STAGE/prefix" WINEARCH=win64 WINELOADER=$WINE64 WINESERVER
  export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  [[ -f "$STAGE/display" ]] && DISPLAY=$(cat "$STAGE/display") && export DISPLAY
  return 0
}

wine() { "$WINE64" "$@"; }

# Z:\ path of a host path, as Wine shows it to programs.
windows_path() { local p; p=$(realpath -m "$1"); printf 'Z:%s' "${p//\//\\}"; }

# Imports .reg files in one go. Wine reads UTF-16 or the ANSI code page, so the files are joined as UTF-16;
# REGEDIT4 files hold ANSI bytes and go in on their own.
reg_import() {
  local joined="$STAGE/import.reg" file
  {
    printf 'Windows Registry Editor Version 5.00\n\n'
    for file in "$@"; do
      [[ "$(reg_text "$file" | head -1)" == REGEDIT4 ]] && continue
      reg_text "$file" | tail -n +2
      echo
    done
  } | sed 's/$/\r/' | { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; } >"$joined"
  wine reg import "$(windows_path "$joined")" >/dev/null 2>&1 || die "reg import failed: $*"
  for file in "$@"; do
    if [[ "$(reg_text "$file" | head -1)" == REGEDIT4 ]]; then
      wine reg import "$(windows_path "$file")" >/dev/null 2>&1 || die "reg import failed: $file"
    fi
  done
}

# Key names of a .reg file, one a line, deletions left out.
reg_keys() { reg_text "$1" | sed -n 's/^\[\([^-].*\)\]$/\1/p'; }

cmd_prepare() {
  [[ -x "$WINE64" ]] || die "no $WINE64"
  local tools=(msiexec.exe MessageBoxProbe.exe GlobalAtom.exe) tool
  for tool in "${tools[@]}"; do [[ -f "$TOOLS/$tool" ]] || die "the stage's tools are not in $TOOLS (no $tool)"; done
  cmd_stop 2>/dev/null || true
  rm -rf "$STAGE"
  mkdir -p "$STAGE/runs"
  for tool in "${tools[@]}"; do cp "$TOOLS/$tool" "$STAGE/"; done

  local n=90
  while [[ -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$STAGE/xvfb.log" 2>&1 &
  echo $! >"$STAGE/xvfb.pid"
  echo ":$n" >"$STAGE/display"
  for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.1; done

  stage_env
  mkdir -p "$WINEPREFIX"
  "$WINESERVER" -p </dev/null >/dev/null 2>&1
  wine wineboot -i >"$STAGE/wineboot.log" 2>&1 || die "wineboot failed (see $STAGE/wineboot.log)"
  [[ "$(wine reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v ACP 2>/dev/null |
        sed -n 's/.*REG_SZ *\([0-9]*\).*/\1/p')" == 932 ]] || die "the prefix's ANSI code page is not 932"

  # Japanese fonts for the names Windows uses; the window frame drawn by Wine, so the caption is on screenshots;
  # a relay trace of the message box calls only (their style and answer).
  cat >"$STAGE/settings.reg" <<'EOF'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"MS UI Gothic"="IPAGothic"
"MS Gothic"="IPAGothic"
"MS PGothic"="IPAPGothic"

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\Software\Wine\Debug]
"RelayInclude"="user32.MessageBoxA;user32.MessageBoxW"
EOF
  reg_import "$STAGE/settings.reg"
  : >"$STAGE/imported.keys"

  # One probe for all runs. It also keeps a program on Wine's desktop between runs: when the last one
  # ends, the next start can wait seconds for the desktop to go and come back.
  mkdir -p "$STAGE/boxes"
  wine "$STAGE/MessageBoxProbe.exe" "$(windows_path "$STAGE/boxes")" </dev/null >/dev/null 2>&1 &
  echo $! >"$STAGE/probe.pid"
}

# msiexec.exe of the prefix: Wine's own (for installing) or the recording one (for runs).
use_msiexec() {
  [[ "$(cat "$STAGE/msiexec-mode" 2>/dev/null)" == "$1" ]] && return 0
  if [[ $1 == recording ]]; then
    cp "$STAGE/msiexec.exe" "$WINEPREFIX/drive_c/windows/system32/msiexec.exe"
    wine reg add 'HKCU\Software\Wine\DllOverrides' /v msiexec.exe /d native /f >/dev/null 2>&1
  else
    wine reg delete 'HKCU\Software\Wine\DllOverrides' /v msiexec.exe /f >/dev/null 2>&1 || true
  fi
  echo "$1" >"$STAGE/msiexec-mode"
}

cmd_install() {
  stage_env
  use_msiexec wine
  local msi name code packed arch uninstall parts local_package
  for msi in "$@"; do
    name=$(basename "$msi" .msi)
    code=$(msiinfo export "$msi" Property | tr -d '\r' | awk -F'\t' '$1 == "ProductCode" { print $2 }')
    [[ $code =~ ^\{[0-9A-F-]{36}\}$ ]] || die "$msi: no product code"
    packed=$(packed_guid "$code")
    arch=$(msiinfo suminfo "$msi" | sed -n 's/^Template: *\([^;]*\);.*/\1/p')
    uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
    [[ $arch == Intel ]] && uninstall='HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall'

    wine msiexec /i "$(windows_path "$msi")" /qn >/dev/null 2>&1 || die "$msi: Wine's msiexec failed"

    local machine="$OUT/$name"
    rm -rf "$machine"
    mkdir -p "$machine/registry"
    parts=()
    local key i=0 missing=() try
    for key in "$uninstall\\$code" \
               "HKLM\\Software\\Classes\\Installer\\Products\\$packed" \
               "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Products\\$packed" \
               "HKCU\\Software\\Microsoft\\Installer\\Products\\$packed"; do
      i=$((i + 1))
      # reg.exe under Wine has been seen to fail once in a while; a key that must be there is tried again.
      # The per-user key (the last) exists only for per-user installs: one try.
      local tries=3
      ((i == 4)) && tries=1
      for ((try = 1; try <= tries; try++)); do
        if wine reg export "$key" "$(windows_path "$STAGE/export-$i.reg")" /y >/dev/null 2>&1; then
          parts+=("$STAGE/export-$i.reg")
          break
        fi
        ((try < tries)) && sleep 1
      done
      [[ ${parts[-1]:-} == "$STAGE/export-$i.reg" ]] || ((i == 4)) || missing+=("$key")
    done
    ((${#parts[@]} >= 3)) || die "$msi: the Installer registered fewer keys than expected; not exported: ${missing[*]}"
    # One file: the header once, then every exported key; UTF-16LE as regedit writes it.
    {
      printf 'Windows Registry Editor Version 5.00\r\n'
      for key in "${parts[@]}"; do reg_text "$key" | tail -n +2 | sed 's/$/\r/'; done
    } | { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; } >"$machine/registry/$name.reg"
    rm -f "${parts[@]}"

    # The cached package that LocalPackage names goes with the registry.
    local_package=$(reg_text "$machine/registry/$name.reg" |
                    sed -n 's/^"LocalPackage"="\(.*\)"$/\1/p' | sed 's/\\\\/\\/g')
    [[ $local_package =~ ^[Cc]:\\ ]] || die "$msi: no LocalPackage registered"
    local rel=${local_package:3}
    rel=${rel//\\//}
    mkdir -p "$machine/drive_c/$(dirname "$rel")"
    cp "$WINEPREFIX/drive_c/$rel" "$machine/drive_c/$rel"

    wine msiexec /x "$code" /qn >/dev/null 2>&1 || die "$msi: Wine's msiexec could not remove the product"
  done
}

# Gives the prefix the registry and drive_c files of the machines, in place of the previous run's.
load_machines() {
  local reset="$STAGE/reset.reg" key machine file files=()
  {
    echo "Windows Registry Editor Version 5.00"
    echo
    while IFS= read -r key; do printf '[-%s]\n\n' "$key"; done <"$STAGE/imported.keys"
  } >"$reset"
  if [[ -f "$STAGE/copied.files" ]]; then
    while IFS= read -r file; do rm -f "$WINEPREFIX/drive_c/$file"; done <"$STAGE/copied.files"
  fi
  : >"$STAGE/copied.files"

  for machine in "${MACHINES[@]}"; do
    [[ -d "$machine" ]] || die "no machine folder $machine"
    [[ -s "$machine/registry/access.txt" ]] && die "$machine: key access rights cannot be set under Wine"
    grep -qis '^ *Atoms *= *[^ ]' "$machine/machine.ini" && die "$machine: global atoms cannot be held under Wine"
    for file in "$machine"/registry/*.reg; do
      [[ -e "$file" ]] && files+=("$file")
    done
    if [[ -d "$machine/drive_c" ]]; then
      (cd "$machine/drive_c" && find . -type f -printf '%P\n') >>"$STAGE/copied.files"
      cp -a "$machine/drive_c/." "$WINEPREFIX/drive_c/"
    fi
  done
  reg_import "$reset" "${files[@]}"

  # Next time delete the outermost keys: deleting one deletes everything under it. The Installer's shared
  # parents never appear here as keys of their own, as an export starts at the product's key.
  for file in "${files[@]}"; do reg_keys "$file"; done | LC_ALL=C sort -uf |
    awk '{ k = tolower($0) } prev == "" || index(k, prev "\\") != 1 { print; prev = k }' >"$STAGE/imported.keys"
}

answer_id() { # word or number -> control id
  case ${1,,} in
    ok) echo 1 ;; cancel) echo 2 ;; abort) echo 3 ;; retry) echo 4 ;; ignore) echo 5 ;; yes) echo 6 ;; no) echo 7 ;;
    *) [[ $1 =~ ^[0-9]+$ ]] || die "unknown answer '$1'"; echo "$1" ;;
  esac
}

# Clicks the button for the answer on the probe's box N, the run's box K, until the box is gone.
answer_box() {
  local n=$1 k=$2 want=$3 box="$BOXES/box-$1.json" id x y rect tries
  if [[ -n $want ]]; then
    id=$(answer_id "$want")
  else
    id=$(jq -r '[.buttons[] | select(.default)][0].id // empty' "$box")
    [[ -n $id ]] || die "box $k has no default button"
  fi
  read -r x y < <(jq -r --argjson id "$id" '[.buttons[] | select(.id == $id)][0] | "\(.x) \(.y)"' "$box")
  [[ $x != null ]] || die "box $k offers no button $id: $(jq -c '[.buttons[].id]' "$box")"
  rect=$(jq -r '.rect | "\(.[2] - .[0] + 20)x\(.[3] - .[1] + 20)+\([.[0] - 10, 0] | max)+\([.[1] - 10, 0] | max)"' "$box")
  import -display "$DISPLAY" -window root -crop "$rect" +repage "$OUT/box-$k.png"
  for tries in 1 2 3; do
    xdotool mousemove "$x" "$y" click 1
    for _ in $(seq 30); do [[ -e "$box.gone" ]] && break 2; sleep 0.1; done
  done
  [[ -e "$box.gone" ]] || die "box $k did not close after clicking button $id"
  jq -c --argjson id "$id" '. + {clicked: $id}' "$box" >>"$OUT/boxes.jsonl"
}

# Joins what the screen showed with what the relay trace saw: style and the answer the program got.
write_transcript() {
  local relay="$OUT/relay.log"
  { grep -a 'Call user32\.MessageBox[AW](' "$relay" || true; } |
    sed -E 's/.*,([0-9a-fA-F]+)\) ret=[0-9a-fA-F]+$/\1/' >"$STAGE/styles"
  { grep -a 'Ret  user32\.MessageBox[AW]()' "$relay" || true; } | sed -E 's/.*retval=([0-9a-fA-F]+).*/\1/' >"$STAGE/answers"
  local shown calls
  shown=$(wc -l <"$OUT/boxes.jsonl")
  calls=$(wc -l <"$STAGE/styles")
  ((shown == calls)) || die "the screen showed $shown boxes, the trace $calls calls"
  paste -d' ' "$STAGE/styles" "$STAGE/answers" | while read -r style answer; do
    echo "$((16#$style)) $((16#${answer:-0}))"
  done | jq -R -c 'split(" ") | map(tonumber)' | jq -s -c --slurpfile boxes "$OUT/boxes.jsonl" '
      # The buttons each MB_ type offers, by control id.
      {"0": [1], "1": [1, 2], "2": [3, 4, 5], "3": [6, 7, 2], "4": [6, 7], "5": [4, 2]} as $offers
      | to_entries[] | .key as $i | .value as [$style, $answer] | $boxes[$i] as $box
      | if ($box.buttons | map(.id)) != $offers[($style % 16 | tostring)] then
          error("box \($i + 1): buttons \($box.buttons | map(.id)) do not match style \($style)")
        elif $box.clicked != $answer then
          error("box \($i + 1): clicked \($box.clicked), the program got \($answer)")
        elif $box.icon != ((($style / 16 | floor) % 16) != 0) then
          error("box \($i + 1): icon shown: \($box.icon), style \($style)")
        else {caption: $box.caption, text: $box.text, style: $style, answer: $answer} end' \
    >"$OUT/transcript.jsonl"
}

# The atom would outlast the run in the wineserver.
remove_atom() {
  [[ -z $ATOM ]] && return 0
  wine "$STAGE/GlobalAtom.exe" delete "$ATOM" </dev/null >/dev/null 2>&1 || die "could not remove the atom $ATOM"
}

cmd_run() {
  [[ -f "$EXE" ]] || die "no program $EXE"
  stage_env
  use_msiexec recording
  load_machines

  local media="$STAGE/runs/$FOLDER"
  rm -rf "$media" "$OUT"
  mkdir -p "$media" "$OUT"
  [[ -n $MEDIA ]] && cp -a "$MEDIA/." "$media/"
  cp "$EXE" "$media/Update.exe"
  windows_path "$media" >"$OUT/media-path"

  local temp="$WINEPREFIX/$TEMP_DIR_IN_PREFIX"
  rm -rf "$temp"
  mkdir -p "$temp"
  [[ -n $TEMP_FILES ]] && cp -a "$TEMP_FILES/." "$temp/"
  BOXES="$STAGE/boxes"
  kill -0 "$(cat "$STAGE/probe.pid")" 2>/dev/null || die "the stage is not prepared (no probe running)"
  # The probe numbers boxes across runs.
  local first
  first=$(($(find "$BOXES" -name 'box-*.json' | wc -l) + 1))
  : >"$OUT/boxes.jsonl"

  local args=("${EXACT_ARGS[@]}")
  [[ -n $ARGS ]] && read -r -a args <<<"$ARGS"
  if [[ -n $ATOM ]]; then
    wine "$STAGE/GlobalAtom.exe" add "$ATOM" </dev/null >/dev/null 2>&1 || die "could not add the atom $ATOM"
  fi
  MSIEXEC_RECORD=$(windows_path "$OUT/msiexec.jsonl") MSIEXEC_EXIT=$MSIEXEC_EXIT_CODE WINEDEBUG=+relay \
    "$WINE64" "$media/Update.exe" "${args[@]}" >/dev/null 2>"$OUT/relay.log" </dev/null &
  PROGRAM=$!
  trap 'kill "$PROGRAM" 2>/dev/null || true; remove_atom' EXIT
  local program=$PROGRAM n=$first answers=() deadline=$((SECONDS + TIMEOUT))
  [[ -n $ANSWERS ]] && IFS=, read -r -a answers <<<"$ANSWERS"

  while kill -0 "$program" 2>/dev/null; do
    if [[ -e "$BOXES/box-$n.json" ]]; then
      answer_box "$n" $((n - first + 1)) "${answers[n - first]:-}"
      n=$((n + 1))
    elif ((SECONDS > deadline)); then
      die "the program did not end within $TIMEOUT s"
    else
      sleep 0.1
    fi
  done
  local rc=0
  wait "$program" || rc=$?
  trap - EXIT
  remove_atom
  echo "$rc" >"$OUT/exit-code"
  [[ ! -e "$BOXES/box-$n.json" ]] || die "a box was left open when the program ended"

  mkdir -p "$OUT/temp"
  cp -a "$temp/." "$OUT/temp/"
  touch "$OUT/msiexec.jsonl"
  write_transcript
}

cmd_stop() {
  if [[ -f "$STAGE/probe.pid" ]]; then
    touch "$STAGE/boxes/stop"
    local probe
    probe=$(cat "$STAGE/probe.pid")
    for _ in $(seq 30); do kill -0 "$probe" 2>/dev/null || break; sleep 0.1; done
    kill "$probe" 2>/dev/null || true
    rm -f "$STAGE/probe.pid"
  fi
  stage_env
  [[ -d "$WINEPREFIX" ]] && "$WINESERVER" -k 2>/dev/null || true
  if [[ -f "$STAGE/xvfb.pid" ]]; then
    kill "$(cat "$STAGE/xvfb.pid")" 2>/dev/null || true
    rm -f "$STAGE/xvfb.pid" "$STAGE/display"
  fi
}

command=${1:-}
shift || true
STAGE="" TOOLS="" OUT="" EXE="" MEDIA="" FOLDER=media ARGS="" ANSWERS="" MSIEXEC_EXIT_CODE=0 TIMEOUT=60
TEMP_FILES="" ATOM=""
MACHINES=() PACKAGES=() EXACT_ARGS=()
while (($#)); do
  case $1 in
    --stage) STAGE=$(realpath -m "$2"); shift 2 ;;
    --tools) TOOLS=$2; shift 2 ;;
    --out) OUT=$(realpath -m "$2"); shift 2 ;;
    --exe) EXE=$2; shift 2 ;;
    --machine) MACHINES+=("$2"); shift 2 ;;
    --media) MEDIA=$2; shift 2 ;;
    --folder) FOLDER=$2; shift 2 ;;
    --args) ARGS=$2; shift 2 ;;
    --arg) EXACT_ARGS+=("$2"); shift 2 ;;
    --answers) ANSWERS=$2; shift 2 ;;
    --msiexec-exit) MSIEXEC_EXIT_CODE=$2; shift 2 ;;
    --timeout) TIMEOUT=$2; shift 2 ;;
    --temp) TEMP_FILES=$2; shift 2 ;;
    --atom) ATOM=$2; shift 2 ;;
    -*) die "unknown option $1" ;;
    *) PACKAGES+=("$1"); shift ;;
  esac
done
[[ -n $STAGE ]] || die "--stage is required"
case $command in
  prepare) [[ -n $TOOLS ]] || die "--tools is required"; cmd_prepare ;;
  install) [[ -n $OUT ]] || die "--out is required"; cmd_install "${PACKAGES[@]}" ;;
  run) [[ -n $OUT && -n $EXE ]] || die "--out and --exe are required"; cmd_run ;;
  stop) cmd_stop ;;
  *) die "usage: stage.sh prepare|install|run|stop --stage DIR ..." ;;
esac
