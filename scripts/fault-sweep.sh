#!/usr/bin/env bash
# The long fault sweep, outside CI: the scenarios of the fault-injection
# table (tests/support/program/fault_runs.h) with a failure at every single file
# operation, one whole run each, under the table's checks. The runs of each
# scenario are shared out over JOBS processes (default: every core).
#
#   scripts/fault-sweep.sh [BUILD]        BUILD defaults to build
#   JOBS=N SCENARIOS="Load16KB Debugger" scripts/fault-sweep.sh
#
# Prints one line per scenario: the failures tried and the runs that went
# wrong, with the file operations of the scenario's run; the details of
# what went wrong are in BUILD/fault-sweep/SCENARIO-shardN.log. A sweep that
# is stopped still counts what its shards tried (they report as they go).
set -euo pipefail
build=${1:-build}
jobs=${JOBS:-$(nproc)}
scenarios=${SCENARIOS:-"FirstStart StartWithSetUp StartInAMovedDirectory Load16KB Load32KB Debugger Play60Frames"}
logs="$build/fault-sweep"

cmake --build "$build" --target fault_sweep >/dev/null
# A copy, so that a rebuild while the sweep runs changes nothing under it.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/bin/fault_sweep" "$work/fault_sweep"
# Drive C of every run on a memory-backed file system where there is one.
if [[ -d /dev/shm && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi
mkdir -p "$logs"

# The last count each shard reported: "TRIED FAILED" per shard.
counts() {
  for log in "$logs/$1"-shard*.log; do
    sed -n 's/^\(swept .*: \|progress: \)tried \([0-9]*\), failed \([0-9]*\)$/\2 \3/p' "$log" | tail -n 1
  done
}

status=0
for scenario in $scenarios; do
  rm -f "$logs/$scenario"-*.log
  operations=$("$work/fault_sweep" "$scenario" count | grep 'file operations' || true)
  seq 0 $((jobs - 1)) | xargs -P "$jobs" -I{} \
    sh -c "'$work/fault_sweep' '$scenario' {} $jobs >'$logs/$scenario-shard{}.log' 2>&1" || true
  read -r tried failed < <(counts "$scenario" | awk '{t += $1; f += $2} END {print t + 0, f + 0}')
  shards=$(grep -l '^swept ' "$logs/$scenario"-shard*.log | wc -l)
  echo "$scenario: tried $tried failures, $failed went wrong ($shards of $jobs shards finished; ${operations#*: })"
  if [[ $failed -ne 0 || $shards -ne $jobs ]]; then status=1; fi
done
exit $status
