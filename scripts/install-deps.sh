#!/usr/bin/env bash
# Installs the Debian 12 packages Orvix needs to build, test and run. Safe to run again:
# packages already present are skipped, and apt is only asked when something is missing.
#
#   bash scripts/install-deps.sh          # everything: build, tests, sanitizers, fuzzing, package
#   bash scripts/install-deps.sh --demo   # only what scripts/demo.sh needs to build and run
set -euo pipefail

packages=(
  cmake g++ make pkg-config ninja-build
  qt6-base-dev qt6-multimedia-dev libgl-dev
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev
  fonts-liberation fonts-dejavu-core
  xvfb xauth xdotool imagemagick
)
case "${1:-}" in
  --demo) ;;
  "") packages+=(libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev dpkg-dev file iproute2) ;;
  *) echo "usage: bash scripts/install-deps.sh [--demo]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
