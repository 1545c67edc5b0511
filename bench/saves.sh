#!/usr/bin/env bash
# The saves' table: a save and a load of a running 512 KB cartridge outside
# their flushes (bench_saves, Google Benchmark, the median of 5
# repetitions), on a tmpfs folder (/dev/shm: the program's own work) and on
# the build's own disk; then the start of a 4 GB sparse cartridge (a valid
# 32 KB image with 4 GB of holes after it) to its first frames and a stop,
# its wall time and peak memory (the median of RUNS runs, default 5).
# Goals: a save and a load under 3 ms, the sparse start under a second and
# 50 MB.
#
#   bench/saves.sh [BUILD]       (make bench runs it on build/)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${RUNS:-5}
out=${OUT:-$build/bench}
mkdir -p "$out"
for needed in "$build/bin/bench_saves" "$build/bin/quazmir-headless" "$build/roms/BUSY.nes"; do
  [ -e "$needed" ] || { echo "missing $needed: build first (make build)" >&2; exit 1; }
done
work=$(mktemp -d "$build/quazmir-bench-saves.XXXXXX")
trap 'rm -rf "$work"' EXIT

folders=("$work")
[ -d /dev/shm ] && folders=(/dev/shm "$work")
for folder in "${folders[@]}"; do
  echo "Timing saves and loads in $folder ..."
  "$build/bin/bench_saves" --folder="$folder" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_format=json \
    >"$work/saves-$(basename "$folder").json"
done

# The sparse cartridge: the busy cartridge's 32 KB image, then holes.
drive="$work/drive"
mkdir -p "$drive"
QUAZMIR_DRIVE_C="$drive" scripts/install-companion.sh "$build" >/dev/null
cp "$build/roms/BUSY.nes" "$drive/QUAZMIR/SPARSE.NES"
truncate -s 4G "$drive/QUAZMIR/SPARSE.NES"
printf 'type C:\\QUAZMIR\nkey ENTER\nstop\n' >"$work/setup.script"
QUAZMIR_DRIVE_C="$drive" "$build/bin/quazmir-headless" "$work/setup.script" >/dev/null
printf 'type SPARSE.NES\nkey ENTER\nkey ENTER\npolls 10\nstop\n' >"$work/sparse.script"
for run in $(seq "$runs"); do
  echo "Starting the 4 GB sparse cartridge (run $run of $runs) ..."
  QUAZMIR_DRIVE_C="$drive" /usr/bin/time -f "%e %M" -o "$work/sparse.$run" \
    "$build/bin/quazmir-headless" "$work/sparse.script" >"$work/sparse.log" 2>&1 || {
      echo "quazmir-headless failed on the sparse cartridge:" >&2; cat "$work/sparse.log" >&2; exit 1; }
done

python3 - "$work" "$runs" "$out/saves.md" "${folders[@]}" <<'PYTHON'
import json, os, statistics, sys
work, runs, table = sys.argv[1], int(sys.argv[2]), sys.argv[3]
folders = sys.argv[4:]
lines = ["| What | Where | Median | Goal |", "|---|---|---:|---|"]
for folder in folders:
    where = "tmpfs (/dev/shm)" if folder == "/dev/shm" else "the build's disk"
    results = json.load(open(f"{work}/saves-{os.path.basename(folder)}.json"))["benchmarks"]
    for name, what in (("BM_SaveMachine", "a save"), ("BM_LoadMachine", "a load")):
        for b in results:
            if b["run_name"].startswith(name) and b["aggregate_name"] == "median":
                ms = b["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0}[b["time_unit"]]
                met = "met" if ms < 3 else "NOT met"
                lines.append(f"| {what} of 512 KB, outside its flushes | {where} | {ms:.2f} ms "
                             f"| under 3 ms: {met} |")
starts = [open(f"{work}/sparse.{r}").read().split() for r in range(1, runs + 1)]
seconds = statistics.median(float(s[0]) for s in starts)
memory = statistics.median(int(s[1]) for s in starts) / 1024
lines.append(f"| the start of a 4 GB sparse cartridge, 10 frames | wall time | {seconds:.2f} s "
             f"| under 1 s: {'met' if seconds < 1 else 'NOT met'} |")
lines.append(f"| the same | peak memory | {memory:.1f} MB "
             f"| under 50 MB: {'met' if memory < 50 else 'NOT met'} |")
text = "\n".join(lines) + "\n"
open(table, "w").write(text)
print()
print(text, end="")
PYTHON
