#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git clang-format
  clang lld libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libqt6opengl6-dev libgl-dev
  liblua5.1-0-dev lua5.1
  libkissfft-dev                   # the math channels' FFT smoothing
  libcurl4-openssl-dev libssl-dev  # the update check: transfers and the installer's signature
  openssl                          # the demo's update publisher key
  python3-pyftpdlib                # the update tests' local FTP server
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  locales  # sources for localedef: the tests make a comma-decimal locale without root
  xvfb xauth libgl1-mesa-dri libglx-mesa0 mesa-utils
  fonts-liberation fonts-dejavu-core
  hyperfine poppler-utils
  python3-numpy  # the math benchmark runs the same formula in numpy
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  echo "bootstrap: all packages present"
  exit 0
fi

echo "bootstrap: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
