#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with the address and undefined-
# behaviour sanitizers) in build-fuzz and runs them, starting from the seeds
# in tests/fuzz/corpus/TARGET and the saved failures in
# tests/fuzz/regressions/TARGET. Inputs found on the way are kept in
# build-fuzz/fuzz-work/TARGET, so a later run goes on from them; failing
# inputs are kept in build-fuzz/fuzz-artifacts/TARGET/.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#   scripts/fuzz.sh --long SECONDS [TARGET...]
#   targets: cartridge picture font datafile script processor save
#
# The short mode (CI, default 25 s) runs every target at the same time, one
# process each; any crash, hang (10 s per input), sanitizer report or leak
# ends that target at once and fails the run once all have ended.
#
# The long mode runs every target at the same time for SECONDS, sharing all
# cores between them (CORES=N to use fewer; the slow targets get the cores
# left over), and goes on past failures, keeping each one. At the end it
# prints one line per target: its cores, the inputs run (in all, and per
# core and second), the corpus size and the findings (crashes, hangs, out of
# memory). It fails when there is any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
long=0
if [ "${1:-}" = "--long" ]; then
  long=1
  shift
  [ $# -gt 0 ] || { echo "usage: scripts/fuzz.sh --long SECONDS [TARGET...]" >&2; exit 2; }
fi
seconds=${1:-25}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(cartridge picture font datafile script processor save)
build=${FUZZ_BUILD:-build-fuzz}
jobs=${JOBS:-4}

scripts/setup.sh
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUAZMIR_FUZZ=ON -DQUAZMIR_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target $(printf 'fuzz_%s ' "${targets[@]}")

# The folders of one target: where its corpus grows, its failures, its seeds.
prepare() {
  local target=$1
  work="$build/fuzz-work/$target"
  artifacts="$build/fuzz-artifacts/$target"
  mkdir -p "$work" "$artifacts"
  seeds=("tests/fuzz/corpus/$target")
  [ -d "tests/fuzz/regressions/$target" ] && seeds+=("tests/fuzz/regressions/$target")
  log="$build/fuzz-$target.log"
}

common=(-timeout=10 -rss_limit_mb=2048 -print_final_stats=1)

if [ "$long" -eq 0 ]; then
  declare -A runner
  pids=()
  trap 'kill "${pids[@]}" 2>/dev/null; wait' INT TERM
  for target in "${targets[@]}"; do
    prepare "$target"
    "$build/bin/fuzz_$target" -max_total_time="$seconds" "${common[@]}" \
      -artifact_prefix="$artifacts/" "$work" "${seeds[@]}" >"$log" 2>&1 &
    runner[$target]=$!
    pids+=($!)
  done
  status=0
  for target in "${targets[@]}"; do
    prepare "$target"
    if wait "${runner[$target]}"; then
      echo "fuzz $target: ok, $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs in ${seconds} s"
    else
      echo "fuzz $target: FAILED (log $log, input in $artifacts/)"
      grep -m 20 -E 'ERROR|SUMMARY|runtime error|Test unit written' "$log" || tail -n 20 "$log"
      status=1
    fi
  done
  exit $status
fi

# Long mode: libFuzzer's fork mode, one parent per target with its share of
# the cores as children; the parent merges what the children find into the
# target's corpus folder and counts what they ran.
cores=${CORES:-$(nproc)}
count=${#targets[@]}
slowest_first=(processor save cartridge font datafile picture script)
declare -A workers
for target in "${targets[@]}"; do workers[$target]=$((cores / count > 0 ? cores / count : 1)); done
left=$((cores > count ? cores % count : 0))
for target in "${slowest_first[@]}"; do
  [ "$left" -gt 0 ] || break
  if [ -n "${workers[$target]:-}" ]; then
    workers[$target]=$((workers[$target] + 1))
    left=$((left - 1))
  fi
done

declare -A before
pids=()
# Interrupted, the parents stop their children.
trap 'kill "${pids[@]}" 2>/dev/null; wait' INT TERM
for target in "${targets[@]}"; do
  prepare "$target"
  before[$target]=$(find "$artifacts" -type f | wc -l)
  "$build/bin/fuzz_$target" -fork="${workers[$target]}" -max_total_time="$seconds" \
    -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 "${common[@]}" \
    -artifact_prefix="$artifacts/" "$work" "${seeds[@]}" >"$log" 2>&1 &
  pids+=($!)
done
echo "fuzzing ${targets[*]} for $seconds s on $cores cores ..."
for pid in "${pids[@]}"; do wait "$pid" || true; done

status=0
printf '%-10s %6s %12s %11s %7s %9s\n' target cores inputs "core/s" corpus findings
for target in "${targets[@]}"; do
  prepare "$target"
  # The fork parent's last progress line counts everything its children ran:
  # "#INPUTS: cov: .. ft: .. corp: SIZE exec/s .. oom/timeout/crash: A/B/C time: Ns".
  line=$(grep -E '^#[0-9]+:' "$log" | tail -n 1 || true)
  read -r inputs corpus ooms timeouts crashes elapsed < <(python3 - "$line" <<'PYTHON'
import re, sys
m = re.match(r"#(\d+):.*corp: (\d+).*oom/timeout/crash: (\d+)/(\d+)/(\d+) time: (\d+)s", sys.argv[1])
print(*(m.groups() if m else (0, 0, 0, 0, 0, 0)))
PYTHON
)
  findings=$((ooms + timeouts + crashes))
  kept=$(($(find "$artifacts" -type f | wc -l) - before[$target]))
  rate=$(python3 -c "print(round($inputs / max(1, $elapsed * ${workers[$target]})))")
  printf '%-10s %6s %12s %11s %7s %9s\n' "$target" "${workers[$target]}" "$inputs" "$rate" "$corpus" "$findings"
  if [ "$findings" -gt 0 ] || [ "$kept" -gt 0 ] || [ -z "$line" ]; then
    status=1
    echo "  ${target}: $ooms out of memory, $timeouts hangs, $crashes crashes; inputs in $artifacts/ (log $log)"
  fi
done
exit $status
