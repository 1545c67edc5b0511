#!/usr/bin/env bash
# Installs the Debian packages QUAZMIR needs; does nothing when all of them
# are present.
#
#   scripts/setup.sh          everything: building, running, testing and
#                             benchmarking (linux-perf for the profile)
#   scripts/setup.sh player   only what building and running the program need
set -euo pipefail

player=(
  cmake ninja-build g++ pkg-config python3
  libsdl2-dev libx11-dev libasound2-dev libpng-dev nettle-dev libinih-dev cc65
)
# The tests, the benchmarks, the window test, the install test (groff reads
# the manual pages, desktop-file-validate the desktop entry) and the fuzz
# targets.
developer=(
  libgtest-dev libbenchmark-dev
  xvfb xdotool imagemagick groff-base desktop-file-utils clang libclang-rt-14-dev linux-perf
)

case "${1:-full}" in
  player) packages=("${player[@]}") ;;
  full) packages=("${player[@]}" "${developer[@]}") ;;
  *) echo "usage: scripts/setup.sh [player|full]" >&2; exit 2 ;;
esac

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
