#!/usr/bin/env bash
# The benchmark table: quazmir-headless for FRAMES frames (default 600) on
# the demo cartridge, on the busy cartridge (which draws nothing), on its
# variant that draws a picture every frame (also on an MMC1 and on an MMC3
# board, BUSYMMC1.NES and BUSYMMC3.NES), and on the polling cartridge
# (which waits for the interrupt by polling a work-RAM byte and draws a
# picture every frame), the last also with its waiting loops run in full
# (quazmir-headless-no-skip, "POLLDRAW.NES/skip-off"), and the drawing
# cartridge with the console's own picture ("BUSYDRAW.NES/true-picture",
# quazmir-headless --true-picture), and the busy cartridges with the
# console's own machine ("BUSY.NES/true-console", quazmir-headless
# --true-console, on their variants that first wait for the picture
# processor's first vertical blank), against the naive
# floor of the design, one positioned file access per emulated memory access:
#
#   floor           a raw one-byte pread and pwrite on a file opened with a
#                   plain open(O_RDWR) in the runs' own folder (Google
#                   Benchmark), measured before the runs, after each round
#                   of them and so after the runs; the median of these
#                   measurements (each the median of 5) is used
#   frames/s        emulated frames per second (page flips / wall seconds)
#   reads, writes   positioned store accesses per frame (the stats command)
#   floor time      reads x floor read + writes x floor write, per frame
#   ratio           wall time / floor time: 1 means the program costs no
#                   more than its file accesses alone
#   spread          (slowest - fastest) / median of the runs' wall times
#   peak memory     the largest resident set of the headless process
#
# Each cartridge runs RUNS times (default 5), interleaved, and the median
# counts: the machine is shared with other work more often than not. Then
# one more run of each is profiled (PROFILE_FRAMES frames, default 300):
# with perf where the kernel allows sampling, else with callgrind (user
# space only), and the ten top symbols go to profile.txt beside table.md
# in OUT (default BUILD/bench); PROFILE_FRAMES=0 skips the profile,
# PROFILER=perf-clock or callgrind chooses the profiler.
# CARTRIDGES="BUSY.NES DEMO.NES" runs only those (a name followed by
# /skip-off runs it with the waiting loops run in full, by /true-picture
# with the console's own picture, by /true-console with the console's own
# machine).
#
#   bench/run.sh [BUILD] [FRAMES]       (make bench runs it on build/)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
frames=${2:-600}
runs=${RUNS:-5}
profile_frames=${PROFILE_FRAMES:-300}
out=${OUT:-$build/bench}
headless="$build/bin/quazmir-headless"
headless_no_skip="$build/bin/quazmir-headless-no-skip"
read -r -a cartridges <<<"${CARTRIDGES:-DEMO.NES BUSY.NES BUSYDRAW.NES BUSYDRAW.NES/true-picture BUSY.NES/true-console BUSYDRAW.NES/true-console BUSYMMC1.NES BUSYMMC3.NES POLLDRAW.NES POLLDRAW.NES/skip-off}"
declare -A images=(
  [DEMO.NES]="$build/companion/DEMO.NES"
  [BUSY.NES]="$build/roms/BUSY.nes"
  [BUSYDRAW.NES]="$build/roms/BUSYDRAW.nes"
  [BUSYMMC1.NES]="$build/roms/BUSYMMC1.nes"
  [BUSYMMC3.NES]="$build/roms/BUSYMMC3.nes"
  [POLLDRAW.NES]="$build/roms/POLLDRAW.nes"
)
# With --true-console the busy cartridges are the ones that wait for the
# picture processor's first vertical blank, as the console needs.
declare -A console_images=(
  [BUSY.NES]="$build/roms/BUSYCONSOLE.nes"
  [BUSYDRAW.NES]="$build/roms/BUSYDRAWCONSOLE.nes"
)
# An entry is a cartridge name, or a name and /skip-off, /true-picture or
# /true-console.
cartridge_of() { local name="${1%/skip-off}"; name="${name%/true-console}"; echo "${name%/true-picture}"; }
program_of() { if [ "$1" != "${1%/skip-off}" ]; then echo "$headless_no_skip"; else echo "$headless"; fi; }
options_of() {
  if [ "$1" != "${1%/true-picture}" ]; then echo "--true-picture"; fi
  if [ "$1" != "${1%/true-console}" ]; then echo "--true-console"; fi
}
tag_of() { echo "${1//\//-}"; }
for entry in "${cartridges[@]}"; do
  name=$(cartridge_of "$entry")
  [ -n "${images[$name]:-}" ] || { echo "no such cartridge: $entry" >&2; exit 1; }
done
for needed in "$headless" "$headless_no_skip" "$build/bin/bench_file_access" "${images[@]}" \
  "${console_images[@]}"; do
  [ -e "$needed" ] || { echo "missing $needed: build first (make build)" >&2; exit 1; }
done
mkdir -p "$out"

work=$(mktemp -d /tmp/quazmir-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The floor, and beside it the same accesses through the store's path;
# measurement 0 comes before the runs, measurement k after round k.
measure_access() {
  echo "Measuring one positioned access (measurement $1 of $runs) ..."
  mkdir -p "$work/floor"
  "$build/bin/bench_file_access" --folder="$work/floor" \
    --benchmark_filter='BM_RawRead$|BM_RawWrite$|BM_FloorRead$|BM_FloorWrite$|BM_PositionedRead$|BM_PositionedWrite$' \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=json >"$work/access-$1.json" 2>/dev/null
}

# A script for one run: the first-time answer, the cartridge name, F2
# (start with the frame rate hidden), then the counters before and after
# the frames on the console screen.
write_script() {
  local name=$1 count=$2 tag=$3
  cat >"$work/$tag.script" <<SCRIPT
type C:\\QUAZMIR
key ENTER
type $name
key ENTER
key F2
stats $work/$tag.start
polls $count
stats $work/$tag.end
stop
SCRIPT
}

# A fresh drive C with the companion files and the cartridge.
# The image an entry runs: with --true-console a busy cartridge's own.
image_of() {
  local name
  name=$(cartridge_of "$1")
  if [ "$1" != "${1%/true-console}" ] && [ -n "${console_images[$name]:-}" ]; then
    echo "${console_images[$name]}"
  else
    echo "${images[$name]}"
  fi
}
make_drive() {
  local entry=$1 drive=$2
  mkdir -p "$drive"
  QUAZMIR_DRIVE_C="$drive" scripts/install-companion.sh "$build" >/dev/null
  cp "$(image_of "$entry")" "$drive/QUAZMIR/$(cartridge_of "$entry")"
}

run_cartridge() {
  local entry=$1 run=$2
  local name tag drive
  name=$(cartridge_of "$entry")
  tag="$(tag_of "$entry").$run" drive="$work/drive-$(tag_of "$entry")-$run"
  make_drive "$entry" "$drive"
  write_script "$name" "$frames" "$tag"
  echo "Running $entry for $frames frames (run $run of $runs) ..."
  QUAZMIR_DRIVE_C="$drive" /usr/bin/time -f "%M" -o "$work/$tag.rss" \
    "$(program_of "$entry")" $(options_of "$entry") "$work/$tag.script" >"$work/$tag.log" 2>&1 || {
      echo "quazmir-headless failed on $entry:" >&2; cat "$work/$tag.log" >&2; exit 1; }
  rm -rf "$drive"
}

# The machine's load moves the floor too, so it is measured all along.
measure_access 0
for run in $(seq "$runs"); do
  for name in "${cartridges[@]}"; do run_cartridge "$name" "$run"; done
  measure_access "$run"
done

# The profiler: perf with hardware counters, perf with the kernel's clock
# samples (virtual machines often have no counters), else callgrind.
profiler=${PROFILER:-none}
if [ "$profiler" = none ] && command -v perf >/dev/null; then
  if perf stat -x, -e instructions true 2>&1 >/dev/null | grep -q '^[0-9]'; then
    profiler=perf-cycles
  elif perf record -q -e cpu-clock -o "$work/probe.data" true >/dev/null 2>&1; then
    profiler=perf-clock
  fi
fi
if [ "$profiler" = none ] && command -v valgrind >/dev/null; then profiler=callgrind; fi
[ "$profile_frames" -gt 0 ] || profiler=skipped

profile_cartridge() {
  local entry=$1 name program tag drive
  name=$(cartridge_of "$entry") program=$(program_of "$entry")
  tag="$(tag_of "$entry").profile" drive="$work/drive-$(tag_of "$entry")-profile"
  make_drive "$entry" "$drive"
  write_script "$name" "$profile_frames" "$tag"
  echo "Profiling $entry for $profile_frames frames ($profiler) ..."
  {
    echo "## $entry, $profile_frames frames, $profiler"
    echo
    case $profiler in
      perf-cycles | perf-clock)
        local event=cycles
        [ "$profiler" = perf-clock ] && event=cpu-clock
        QUAZMIR_DRIVE_C="$drive" perf record -q -e "$event" -o "$work/$tag.data" \
          "$program" $(options_of "$entry") "$work/$tag.script" >"$work/$tag.log" 2>&1 || echo "(the profiled run failed)"
        perf report -i "$work/$tag.data" --stdio --no-children --sort dso,sym 2>/dev/null |
          awk 'NF && !/^#/ && shown++ < 10'
        ;;
      callgrind)
        QUAZMIR_DRIVE_C="$drive" valgrind --tool=callgrind --callgrind-out-file="$work/$tag.cg" \
          "$program" $(options_of "$entry") "$work/$tag.script" >"$work/$tag.log" 2>&1 || echo "(the profiled run failed)"
        callgrind_annotate "$work/$tag.cg" 2>/dev/null | awk '/^ *[0-9,]+ +\(/ && !/PROGRAM TOTALS/ && shown++ < 10'
        ;;
      none)
        echo "no profiler: neither perf nor valgrind is installed"
        ;;
      skipped)
        echo "not profiled (PROFILE_FRAMES=0)"
        ;;
    esac
    echo
  } >>"$out/profile.txt"
  rm -rf "$drive"
}
: >"$out/profile.txt"
for name in "${cartridges[@]}"; do profile_cartridge "$name"; done

python3 - "$work" "$(nproc)" "$runs" "$out/table.md" "${cartridges[@]}" <<'PYTHON'
import json, sys, platform, statistics
work, cores, runs, table = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
cartridges = sys.argv[5:]

def median(name, when):
    for b in json.load(open(f"{work}/access-{when}.json"))["benchmarks"]:
        if b["name"] == f"{name}_median":
            return b["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3}[b["time_unit"]]
    raise SystemExit(f"no result for {name}")

def cost(name):
    return statistics.median(median(name, when) for when in range(runs + 1))

def ns(seconds):
    return f"{seconds * 1e9:.0f} ns"

read_cost, write_cost = cost("BM_FloorRead"), cost("BM_FloorWrite")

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
try:
    load = open("/proc/loadavg").read().split()[0]
except OSError:
    load = "?"
lines = [
    f"Machine: {cpu}, {cores} cores, {platform.system()} {platform.release()}, load {load} at the end",
    f"Floor, one raw positioned access opened as the store opens its files: read {ns(read_cost)}, "
    f"write {ns(write_cost)} "
    f"(before the runs {ns(median('BM_FloorRead', 0))} / {ns(median('BM_FloorWrite', 0))}, "
    f"after {ns(median('BM_FloorRead', runs))} / {ns(median('BM_FloorWrite', runs))}; "
    f"median of {runs + 1} measurements)",
    f"The naive floor, a plain open: read {ns(cost('BM_RawRead'))}, write {ns(cost('BM_RawWrite'))}",
    f"The store's own access: read {ns(cost('BM_PositionedRead'))}, "
    f"write {ns(cost('BM_PositionedWrite'))}",
    f"Median of {runs} runs of each cartridge; spread = (slowest - fastest) / median",
    "",
    "| Cartridge | Frames | Seconds | Spread | Frames/s | Reads/frame | Writes/frame "
    "| Floor time/frame | Wall time/frame | Ratio | Peak memory |",
    "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|",
]

reads_per_frame = {}
frame_time = {}
for entry in cartridges:
    name = entry.replace("/", "-")
    label = (entry.replace("/skip-off", ", loops in full").replace("/true-picture", ", true picture")
             .replace("/true-console", ", true console"))
    def seconds(run):
        return stats(f"{work}/{name}.{run}.end")["seconds"] - stats(f"{work}/{name}.{run}.start")["seconds"]
    ordered = sorted(range(1, runs + 1), key=seconds)
    run = ordered[len(ordered) // 2]
    spread = (seconds(ordered[-1]) - seconds(ordered[0])) / seconds(run)
    a, b = stats(f"{work}/{name}.{run}.start"), stats(f"{work}/{name}.{run}.end")
    frames = b["flips"] - a["flips"]
    wall = b["seconds"] - a["seconds"]
    reads, writes = b["reads"] - a["reads"], b["writes"] - a["writes"]
    floor = reads * read_cost + writes * write_cost
    rss = max(int(open(f"{work}/{name}.{r}.rss").read().split()[-1]) for r in range(1, runs + 1))
    reads_per_frame[entry] = reads / frames
    frame_time[entry] = wall / frames
    lines.append(
        f"| {label} | {frames:.0f} | {wall:.2f} | {spread * 100:.1f}% | {frames / wall:.1f} | "
        f"{reads / frames:.0f} | {writes / frames:.0f} | {floor / frames * 1e3:.2f} ms | "
        f"{wall / frames * 1e3:.2f} ms | {wall / floor:.3f} | {rss / 1024:.1f} MB |")

# The skip's goal: at least 5 times fewer reads a frame than with the
# waiting loops run in full.
for entry in cartridges:
    full = reads_per_frame.get(entry + "/skip-off")
    if full is not None and entry in reads_per_frame:
        ratio = full / reads_per_frame[entry]
        lines.append("")
        lines.append(f"{entry}: {full:.0f} reads a frame with the waiting loops in full, "
                     f"{reads_per_frame[entry]:.0f} with the skip: {ratio:.1f} times fewer "
                     f"(goal: at least 5, {'met' if ratio >= 5 else 'NOT met'})")

# The console's own picture and the console's own machine: at most 1.3
# times the frame time without the option.
for option, what in (("/true-picture", "the true picture"), ("/true-console", "the console's machine")):
    for entry in cartridges:
        with_option = frame_time.get(entry + option)
        if with_option is not None and entry in frame_time:
            ratio = with_option / frame_time[entry]
            lines.append("")
            lines.append(f"{entry}: {with_option * 1e3:.2f} ms a frame with {what}, "
                         f"{frame_time[entry] * 1e3:.2f} ms without: {ratio:.2f} times "
                         f"(goal: at most 1.3, {'met' if ratio <= 1.3 else 'NOT met'})")

# MMC3, its line counter clocked every line and its interrupt on, costs
# no more a frame than MMC1 running the same cartridge.
if "BUSYMMC1.NES" in frame_time and "BUSYMMC3.NES" in frame_time:
    mmc1, mmc3 = frame_time["BUSYMMC1.NES"], frame_time["BUSYMMC3.NES"]
    lines.append("")
    lines.append(f"BUSYMMC3.NES: {mmc3 * 1e3:.2f} ms a frame, BUSYMMC1.NES {mmc1 * 1e3:.2f} ms: "
                 f"{mmc3 / mmc1:.2f} times (reads a frame {reads_per_frame['BUSYMMC3.NES']:.0f} "
                 f"and {reads_per_frame['BUSYMMC1.NES']:.0f}; goal: no more than MMC1)")

text = "\n".join(lines) + "\n"
open(table, "w").write(text)
print()
print(text, end="")
PYTHON
echo
echo "Table: $out/table.md; profile (top ten symbols of each cartridge): $out/profile.txt"
