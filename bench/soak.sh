#!/usr/bin/env bash
# The soak: quazmir-headless on the busy cartridge and on the demo for
# FRAMES frames each (default 100,000), both at once, each in a fresh drive
# C. For each run it reports the peak resident memory, the open file
# descriptors at the start and at the end, and the frames a second over
# each tenth of the run. A program that leaks memory or descriptors, or
# slows down as it runs, shows it here.
#
#   bench/soak.sh [BUILD]      FRAMES=N for the length (make soak runs it)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
frames=${FRAMES:-100000}
tenth=$((frames / 10))
[ "$tenth" -gt 0 ] || { echo "FRAMES must be at least 10" >&2; exit 1; }
headless="$build/bin/quazmir-headless"
for needed in "$headless" "$build/companion/DEMO.NES" "$build/roms/BUSY.nes"; do
  [ -e "$needed" ] || { echo "missing $needed: build first (make build)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/quazmir-soak.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The first-time answer, the cartridge name, F2 (the frame rate hidden),
# then the counters before the run and after each tenth of it.
write_script() {
  local name=$1
  {
    echo 'type C:\QUAZMIR'
    echo 'key ENTER'
    echo "type $name"
    echo 'key ENTER'
    echo 'key F2'
    echo "stats $work/$name.0"
    for k in $(seq 10); do
      echo "polls $tenth"
      echo "stats $work/$name.$k"
    done
    echo 'stop'
  } >"$work/$name.script"
}

# Runs one cartridge and watches it from outside: the descriptors in
# /proc/PID/fd once the run has started (its first counters are written)
# and for the last time before it ends, and the peak resident set.
soak() {
  local name=$1 image=$2
  local drive="$work/drive-$name"
  mkdir -p "$drive"
  QUAZMIR_DRIVE_C="$drive" scripts/install-companion.sh "$build" >/dev/null
  cp "$image" "$drive/QUAZMIR/$name"
  write_script "$name"
  QUAZMIR_DRIVE_C="$drive" /usr/bin/time -f "%M" -o "$work/$name.rss" \
    "$headless" "$work/$name.script" >"$work/$name.log" 2>&1 &
  local time_pid=$!
  local pid=""
  while [ -z "$pid" ] && kill -0 "$time_pid" 2>/dev/null; do
    pid=$(pgrep -P "$time_pid" || true)
    sleep 0.01
  done
  local start="" last=""
  while [ -n "$pid" ] && [ -d "/proc/$pid/fd" ]; do
    local count
    count=$(ls "/proc/$pid/fd" 2>/dev/null | wc -l) || true
    if [ -d "/proc/$pid/fd" ] && [ "$count" -gt 0 ]; then
      [ -z "$start" ] && [ -e "$work/$name.0" ] && start=$count
      [ -n "$start" ] && last=$count
      [ -e "$work/$name.10" ] || sleep 0.2
    fi
  done
  wait "$time_pid" || { echo "quazmir-headless failed on $name:" >&2; cat "$work/$name.log" >&2; return 1; }
  echo "${start:-?} ${last:-?}" >"$work/$name.fds"
}

echo "Soaking BUSY.NES and DEMO.NES for $frames frames each (both at once) ..."
soak BUSY.NES "$build/roms/BUSY.nes" &
busy=$!
soak DEMO.NES "$build/companion/DEMO.NES" &
demo=$!
status=0
wait "$busy" || status=1
wait "$demo" || status=1
[ "$status" -eq 0 ] || exit 1

python3 - "$work" "$frames" <<'PYTHON'
import sys
work, frames = sys.argv[1], int(sys.argv[2])

def stats(path):
    return {k: float(v) for k, v in (line.split() for line in open(path))}

print()
print(f"| Cartridge | Frames | Peak memory | Descriptors start/end | Frames/s in each tenth |")
print("|---|---:|---:|---:|---|")
for name in ("BUSY.NES", "DEMO.NES"):
    points = [stats(f"{work}/{name}.{k}") for k in range(11)]
    rates = []
    for a, b in zip(points, points[1:]):
        rates.append((b["flips"] - a["flips"]) / (b["seconds"] - a["seconds"]))
    rss = int(open(f"{work}/{name}.rss").read().split()[-1])
    start, end = open(f"{work}/{name}.fds").read().split()
    shown = " ".join(f"{r:.1f}" for r in rates)
    spread = (max(rates) - min(rates)) / (sum(rates) / len(rates)) * 100
    print(f"| {name} | {points[-1]['flips'] - points[0]['flips']:.0f} | {rss / 1024:.1f} MB | "
          f"{start}/{end} | {shown} (spread {spread:.0f}%) |")
PYTHON
