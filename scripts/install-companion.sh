#!/usr/bin/env bash
# Copies the companion files (fonts, title picture, demo cartridge) from the
# build tree into the folder QUAZMIR of drive C, where the first-time set-up
# expects them (C:\QUAZMIR).
set -euo pipefail
build=${1:-build}
drive_c=${QUAZMIR_DRIVE_C:-$HOME/.local/share/quazmir/drive_c}
target="$drive_c/QUAZMIR"
mkdir -p "$target"
cp "$build"/companion/* "$target"/
echo "Companion files installed in $target (C:\\QUAZMIR)"
