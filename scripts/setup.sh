#!/usr/bin/env bash
# Installs the Debian packages that building, running, testing and
# benchmarking QUAZMIR need (linux-perf for the benchmark's profile); does
# nothing when all of them are present.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config python3
  libsdl2-dev libpng-dev libgtest-dev libbenchmark-dev cc65
  xvfb xdotool imagemagick libx11-dev clang libclang-rt-14-dev linux-perf
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
