# Helpers shared by the Wine stage and the scripts that drive it (sourced).

# Codes of the launcher's two editions.
declare -A EDITION_CODES=([edition64]="{3C71A0E4-5B2F-4D86-9E13-A7C4F2B96D05}"
                          [edition32]="{8F2D6B19-E40A-47C3-B5D8-1E9A3C70F624}")

# The Installer's packed form of a braced GUID.
packed_guid() {
  local g=${1//[\{\}-]/} out="" i
  g=${g^^}
  out+=$(rev <<<"${g:0:8}")$(rev <<<"${g:8:4}")$(rev <<<"${g:12:4}")
  for ((i = 16; i < 32; i += 2)); do out+=${g:i+1:1}${g:i:1}; done
  echo "$out"
}

# Text of a .reg file in UTF-8 without BOM or carriage returns (regedit writes UTF-16; winsim takes either).
reg_text() {
  if [[ "$(head -c2 "$1" | od -An -tx1 | tr -d ' ')" == fffe ]]; then
    iconv -f UTF-16 -t UTF-8 "$1"
  else
    sed '1s/^\xef\xbb\xbf//' "$1"
  fi | tr -d '\r'
}

# Builds edition64.msi and edition32.msi (version 1.30.0, one payload file) into DIR with wixl.
build_editions() {
  local dir=$1 wxs edition arch
  wxs=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/packages/Edition.wxs
  mkdir -p "$dir"
  echo "payload" >"$dir/payload.txt"
  for edition in edition64 edition32; do
    if [[ $edition == edition64 ]]; then arch=(-a x64 -D ProgramFiles=ProgramFiles64Folder); else arch=(-a x86 -D ProgramFiles=ProgramFilesFolder); fi
    (cd "$dir" && wixl "${arch[@]}" -D "ProductCode=${EDITION_CODES[$edition]}" -D "UpgradeCode=${EDITION_CODES[$edition]}" \
       -D Version=1.30.0 -D "ProductName=$edition" -D Payload=payload.txt -o "$edition.msi" "$wxs")
  done
}
