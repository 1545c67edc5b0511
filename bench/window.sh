#!/usr/bin/env bash
# The window's frame rate: runs `quazmir` under a virtual X server on the
# idle cartridge (bench/idle.s) for SECONDS (default 10) and reports the
# frames a second it showed, counted by the cartridge itself: its interrupt
# adds 1 a frame to a 32-bit counter at $0000 of work RAM, read here from the
# work-RAM scratch file NES-RAM.tmp at the start and at the end. The console
# shows 60.
#
#   bench/window.sh [BUILD] [SECONDS]       (make bench runs it on build/)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-10}
for needed in "$build/bin/quazmir" "$build/roms/IDLE.nes"; do
  [ -e "$needed" ] || { echo "missing $needed: build first (make build)" >&2; exit 1; }
done
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "window bench: $tool is missing (scripts/setup.sh)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/quazmir-window-bench.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

source scripts/xvfb.sh
start_xvfb "$work"

drive="$work/drive"
mkdir -p "$drive"
QUAZMIR_DRIVE_C="$drive" scripts/install-companion.sh "$build" >/dev/null
cp "$build/roms/IDLE.nes" "$drive/QUAZMIR/IDLE.NES"
ram="$drive/QUAZMIR/NES-RAM.tmp"

QUAZMIR_DRIVE_C="$drive" "$build/bin/quazmir" >"$work/window.log" 2>&1 &
pids+=($!)
window=$(timeout 20 xdotool search --sync --name '^QUAZMIR$' | head -n 1) || {
  echo "window bench: no window: $(cat "$work/window.log")" >&2; exit 1; }
xdotool windowfocus --sync "$window" 2>/dev/null || true
typed() {
  xdotool type --delay 40 "$1"
  xdotool key --delay 40 Return
}
sleep 1
typed 'C:\QUAZMIR'
sleep 3
typed 'IDLE.NES'
sleep 2
xdotool key F2  # start with the frame-rate text hidden
sleep 1

counter() { od -An -tu4 -N4 "$ram" | tr -d ' '; }
now() { date +%s.%N; }
[ -e "$ram" ] || { echo "window bench: the cartridge did not start: $(cat "$work/window.log")" >&2; exit 1; }
first=$(counter); started=$(now)
sleep "$seconds"
last=$(counter); ended=$(now)

python3 - "$first" "$last" "$started" "$ended" <<'PYTHON'
import sys
first, last, started, ended = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
print(f"Window (Xvfb, IDLE.NES): {last - first} frames in {ended - started:.2f} s: "
      f"{(last - first) / (ended - started):.2f} frames/s (the console: 60)")
PYTHON
