#!/usr/bin/env bash
# Installs what the build, the demo and the tests need on a fresh Debian machine (run as root).
set -euo pipefail

packages=(
  build-essential cmake pkg-config file
  libgtest-dev libbenchmark-dev valgrind clang libclang-rt-dev
  g++-mingw-w64-i686 g++-mingw-w64-x86-64
  msitools wixl libmsi-dev libgsf-1-dev libglib2.0-dev
  wine wine64 xvfb xdotool x11-apps imagemagick fonts-ipafont-gothic locales icoutils
  libxml2-utils jq time
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 update
  apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
fi

# Wine's ANSI code page follows LANG: ja_JP.UTF-8 gives code page 932.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null
fi
