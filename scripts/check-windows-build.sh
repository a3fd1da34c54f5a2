#!/bin/bash
# Builds Update.exe for both Windows presets and checks what the program file carries:
# file type, static run time, manifest, version block and icon.
set -euo pipefail
cd "$(dirname "$0")/.."

fail=0
check() { # what expected actual
  if [[ "$2" == "$3" ]]; then
    echo "  ok    $1"
  else
    echo "  FAIL  $1: expected [$2], got [$3]"
    fail=1
  fi
}

# Value of a manifest node, namespaces ignored.
manifest_value() { xmllint --xpath "string($2)" "$1"; }

# The value that follows a key in the version block's UTF-16 strings.
version_string() { awk -v k="$2" 'found { print; exit } $0 == k { found = 1 }' "$1"; }

for preset in windows-x86 windows-x64; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$(nproc)" >/dev/null
  exe=build/$preset/UpdateExe/Update.exe
  case $preset in
    windows-x86) type="PE32 executable (GUI) Intel 80386, for MS Windows"; arch=x86; objdump=i686-w64-mingw32-objdump ;;
    windows-x64) type="PE32+ executable (GUI) x86-64, for MS Windows"; arch=amd64; objdump=x86_64-w64-mingw32-objdump ;;
  esac
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT

  check "file type" "$type" "$(file -b "$exe" | sed 's/, [0-9]* sections$//')"
  # Exactly the system's own libraries: the compiler's run time is linked in.
  check "imported libraries" "ADVAPI32.dll KERNEL32.dll msi.dll msvcrt.dll SHELL32.dll SHLWAPI.dll USER32.dll" \
    "$("$objdump" -p "$exe" | sed -n 's/^\tDLL Name: //p' | sort -f | paste -sd ' ')"

  wrestool -x --raw -t 24 -n 1 "$exe" >"$work/manifest.xml"
  m=$work/manifest.xml
  A="/*[local-name()='assembly']"
  check "manifest name" "SETUP" "$(manifest_value "$m" "$A/*[local-name()='assemblyIdentity']/@name")"
  check "manifest version" "1.1.0.0" "$(manifest_value "$m" "$A/*[local-name()='assemblyIdentity']/@version")"
  check "manifest architecture" "$arch" "$(manifest_value "$m" "$A/*[local-name()='assemblyIdentity']/@processorArchitecture")"
  dep="$A/*[local-name()='dependency']/*[local-name()='dependentAssembly']/*[local-name()='assemblyIdentity']"
  check "common controls" "Microsoft.Windows.Common-Controls 6.0.0.0" \
    "$(manifest_value "$m" "$dep/@name") $(manifest_value "$m" "$dep/@version")"
  level="$A//*[local-name()='requestedExecutionLevel']"
  check "execution level" "requireAdministrator false" \
    "$(manifest_value "$m" "$level/@level") $(manifest_value "$m" "$level/@uiAccess")"
  check "dpi aware" "true" "$(manifest_value "$m" "normalize-space($A//*[local-name()='dpiAware'])")"
  check "supported systems" "{e2011457-1546-43c5-a5fe-008deee3d3f0} {35138b9a-5d96-4fbd-8e2d-a2440225f93a}" \
    "$(xmllint --xpath "$A//*[local-name()='supportedOS']/@Id" "$m" | sed -E 's/ *Id="([^"]*)"/\1/' | paste -sd " ")"

  wrestool -x --raw -t 16 -n 1 "$exe" >"$work/version.bin"
  strings -el "$work/version.bin" >"$work/version.txt"
  for pair in "FileVersion=1.30.0.20" "ProductVersion=1.30.0.20" "InternalName=Setup" \
              "OriginalFilename=Update.exe" "ProductName=TALVERO2017" \
              "FileDescription=TALVERO2017 Setup Launcher"; do
    check "version $pair" "${pair#*=}" "$(version_string "$work/version.txt" "${pair%%=*}")"
  done
  # The fixed part: signature, then file and product version as high and low words of two dwords each.
  check "fixed version" "feef04bd 0001001e 00000014 0001001e 00000014" \
    "$(od -An -tx4 -w28 -j40 -N28 "$work/version.bin" | awk '{ print $1, $3, $4, $5, $6 }')"

  check "icon 128" "1" "$(wrestool -l -t 14 -n 128 "$exe" | wc -l)"
  rm -rf "$work"
  trap - EXIT
done

if [[ $fail != 0 ]]; then
  echo "Windows build check FAILED"
  exit 1
fi
echo "Windows build check passed"
