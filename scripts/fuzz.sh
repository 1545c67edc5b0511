#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with the address and undefined-
# behaviour sanitizers) in build-fuzz and runs each one for SECONDS seconds
# (default 25), starting from the seeds in tests/fuzz/corpus/TARGET and the
# saved failures in tests/fuzz/regressions/TARGET. Any crash, hang (10 s per
# input), sanitizer report or leak fails the run; the failing input is kept
# in build-fuzz/fuzz-artifacts/TARGET/.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#   targets: cartridge picture font datafile script processor
#
# Inputs found on the way are kept in build-fuzz/fuzz-work/TARGET, so a
# later run goes on from them. A long run of one target on 4 cores:
#   scripts/fuzz.sh 3600 processor   (or build-fuzz/bin/fuzz_processor -jobs=4 ...)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-25}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(cartridge picture font datafile script processor)
build=${FUZZ_BUILD:-build-fuzz}
jobs=${JOBS:-4}

scripts/setup.sh
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUAZMIR_FUZZ=ON -DQUAZMIR_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target $(printf 'fuzz_%s ' "${targets[@]}")

status=0
for target in "${targets[@]}"; do
  work="$build/fuzz-work/$target"
  artifacts="$build/fuzz-artifacts/$target"
  mkdir -p "$work" "$artifacts"
  seeds=("tests/fuzz/corpus/$target")
  [ -d "tests/fuzz/regressions/$target" ] && seeds+=("tests/fuzz/regressions/$target")
  log="$build/fuzz-$target.log"
  if "$build/bin/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "${seeds[@]}" >"$log" 2>&1; then
    echo "fuzz $target: ok, $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs in ${seconds} s"
  else
    echo "fuzz $target: FAILED (log $log, input in $artifacts/)"
    grep -m 20 -E 'ERROR|SUMMARY|runtime error|Test unit written' "$log" || tail -n 20 "$log"
    status=1
  fi
done
exit $status
