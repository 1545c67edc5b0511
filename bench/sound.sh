#!/usr/bin/env bash
# The cost of the sound: quazmir-headless on the demo cartridge for FRAMES
# frames (default 600) with its sound recorded by `audio` and without,
# interleaved (with, without, with, ...) RUNS times each (default 5); the
# median frames a second of each. Then the demo's tune recorded once on the
# designed machine and once with --true-console (whose frames carry about
# 798.7 samples): the samples and the silent gaps the program made in each,
# which must be the same gaps, the tune's own.
#
#   bench/sound.sh [BUILD] [FRAMES]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
frames=${2:-600}
runs=${RUNS:-5}
headless="$build/bin/quazmir-headless"
[ -e "$headless" ] || { echo "missing $headless: build first (make build)" >&2; exit 1; }

work=$(mktemp -d /tmp/quazmir-sound-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

# One run in a fresh drive C; $2 is the script line that starts recording
# (empty for none), $4 the machine's option (none for the designed one).
run_demo() {
  local label=$1 audio=$2 run=$3 option=${4:-}
  local drive="$work/drive-$label-$run"
  mkdir -p "$drive"
  QUAZMIR_DRIVE_C="$drive" scripts/install-companion.sh "$build" >/dev/null
  cat >"$work/$label.script" <<SCRIPT
type C:\\QUAZMIR
key ENTER
type DEMO.NES
key ENTER
key F2
$audio
stats $work/$label.$run.start
polls $frames
stats $work/$label.$run.end
stop
SCRIPT
  QUAZMIR_DRIVE_C="$drive" "$headless" $option "$work/$label.script" >"$work/$label.log" 2>&1 || {
    echo "quazmir-headless failed:" >&2; cat "$work/$label.log" >&2; exit 1; }
}
for run in $(seq "$runs"); do
  echo "Run $run of $runs ..."
  run_demo with "audio $work/demo.wav" "$run"
  run_demo without "" "$run"
done

python3 - "$work" "$runs" <<'PYTHON'
import sys
work, runs = sys.argv[1], int(sys.argv[2])
def stats(path):
    return {k: float(v) for k, v in (line.split() for line in open(path))}
def rate(label, run):
    a, b = stats(f"{work}/{label}.{run}.start"), stats(f"{work}/{label}.{run}.end")
    return (b["flips"] - a["flips"]) / (b["seconds"] - a["seconds"])
print()
print("| DEMO.NES | Frames/s (median) | Runs |")
print("|---|---:|---|")
for label, text in (("without", "without audio"), ("with", "with audio FILE")):
    rates = sorted(rate(label, r) for r in range(1, runs + 1))
    print(f"| {text} | {rates[len(rates) // 2]:.1f} | " + ", ".join(f"{r:.1f}" for r in rates) + " |")
PYTHON

# The tune without a gap of its own making, on both machines.
export QUAZMIR_FRAME_TIMES=1
run_demo designed "audio $work/designed.wav" 1
run_demo console "audio $work/console.wav" 1 --true-console
unset QUAZMIR_FRAME_TIMES
echo
echo "| DEMO.NES, $frames frames | Samples | Silent gaps made |"
echo "|---|---:|---:|"
for label in designed console; do
  samples=$(( ($(stat -c %s "$work/$label.wav") - 44) / 2 ))
  gaps=$(sed -n 's/.*sound gaps \([0-9]*\) made.*/\1/p' "$work/$label.log" | tail -1)
  echo "| $label | $samples | $gaps |"
done
