#!/usr/bin/env bash
# The benchmarks: the cost of one positioned file access (Google Benchmark),
# then quazmir-headless on the demo cartridge and on the busy cartridge for
# FRAMES frames each (default 600), and a table of the results:
#
#   frames/s        emulated frames per second (page flips / wall seconds)
#   reads, writes   positioned store accesses per frame (the stats command)
#   access cost     one-byte read and write, measured here beforehand
#   ratio           wall time / (reads x read cost + writes x write cost):
#                   how much more the run costs than its file accesses alone
#   peak memory     the largest resident set of the headless process
#
# The machine is shared with other work more often than not: the access
# cost is measured before and after the runs (their mean is used), and each
# cartridge runs RUNS times (default 3), the run of median wall time counts.
#
#   bench/run.sh [BUILD] [FRAMES]       (make bench runs it on build/)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
frames=${2:-600}
runs=${RUNS:-3}
headless="$build/bin/quazmir-headless"
for needed in "$headless" "$build/bin/bench_file_access" "$build/companion/DEMO.NES" "$build/roms/BUSY.nes"; do
  [ -e "$needed" ] || { echo "missing $needed: build first (make build)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/quazmir-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

measure_access() {
  echo "Measuring one positioned access ..."
  "$build/bin/bench_file_access" --benchmark_filter='BM_PositionedRead$|BM_PositionedWrite$' \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=json >"$work/access-$1.json" 2>/dev/null
}
measure_access before

# One headless run per cartridge, in a fresh drive C: the first-time answer,
# the cartridge name, F2 (start with the frame rate hidden), then the
# counters before and after FRAMES frames on the console screen.
run_cartridge() {
  local name=$1 image=$2 run=$3
  local drive="$work/drive-$name-$run"
  mkdir -p "$drive"
  QUAZMIR_DRIVE_C="$drive" scripts/install-companion.sh "$build" >/dev/null
  cp "$image" "$drive/QUAZMIR/$name"
  cat >"$work/$name.script" <<SCRIPT
type C:\\QUAZMIR
key ENTER
type $name
key ENTER
key F2
stats $work/$name.$run.start
polls $frames
stats $work/$name.$run.end
stop
SCRIPT
  echo "Running $name for $frames frames (run $run of $runs) ..."
  QUAZMIR_DRIVE_C="$drive" /usr/bin/time -f "%M" -o "$work/$name.$run.rss" \
    "$headless" "$work/$name.script" >"$work/$name.log" 2>&1 || {
      echo "quazmir-headless failed on $name:" >&2; cat "$work/$name.log" >&2; exit 1; }
}
for run in $(seq "$runs"); do
  run_cartridge DEMO.NES "$build/companion/DEMO.NES" "$run"
  run_cartridge BUSY.NES "$build/roms/BUSY.nes" "$run"
done
measure_access after

python3 - "$work" "$(nproc)" "$runs" <<'PYTHON'
import json, sys, platform
work, cores, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])

def median(name, when):
    for b in json.load(open(f"{work}/access-{when}.json"))["benchmarks"]:
        if b["name"] == f"{name}_median":
            return b["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3}[b["time_unit"]]
    raise SystemExit(f"no result for {name}")

def cost(name):
    return (median(name, "before") + median(name, "after")) / 2

read_cost, write_cost = cost("BM_PositionedRead"), cost("BM_PositionedWrite")

def stats(path):
    return {k: float(v) for k, v in (line.split() for line in open(path))}

cpu = "unknown processor"
try:
    for line in open("/proc/cpuinfo"):
        if line.startswith("model name"):
            cpu = line.split(":", 1)[1].strip()
            break
except OSError:
    pass
print()
print(f"Machine: {cpu}, {cores} cores, {platform.system()} {platform.release()}")
print(f"One positioned access: read {read_cost * 1e9:.0f} ns, write {write_cost * 1e9:.0f} ns "
      f"(mean of the medians before and after the runs); the median of {runs} runs of each cartridge")
print()
print("| Cartridge | Frames | Seconds | Frames/s | Reads/frame | Writes/frame | File time/frame | Wall time/frame | Ratio | Peak memory |")
print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
def median_run(name):
    def seconds(run):
        return stats(f"{work}/{name}.{run}.end")["seconds"] - stats(f"{work}/{name}.{run}.start")["seconds"]
    ordered = sorted(range(1, runs + 1), key=seconds)
    return ordered[len(ordered) // 2]

for name in ("DEMO.NES", "BUSY.NES"):
    run = median_run(name)
    a, b = stats(f"{work}/{name}.{run}.start"), stats(f"{work}/{name}.{run}.end")
    frames = b["flips"] - a["flips"]
    seconds = b["seconds"] - a["seconds"]
    reads, writes = b["reads"] - a["reads"], b["writes"] - a["writes"]
    file_time = reads * read_cost + writes * write_cost
    rss = max(int(open(f"{work}/{name}.{r}.rss").read().split()[-1]) for r in range(1, runs + 1))
    print(f"| {name} | {frames:.0f} | {seconds:.2f} | {frames / seconds:.1f} | {reads / frames:.0f} | "
          f"{writes / frames:.0f} | {file_time / frames * 1e3:.2f} ms | {seconds / frames * 1e3:.2f} ms | "
          f"{seconds / file_time:.3f} | {rss / 1024:.1f} MB |")
PYTHON
