#!/usr/bin/env bash
# Builds QUAZMIR the way a user's build does (Release, from the CMake files
# alone) with GCC or with clang, warnings as errors, in build-release-COMPILER;
# --test also runs the tests there.
#   scripts/release-build.sh gcc|clang [--test]
set -euo pipefail
cd "$(dirname "$0")/.."
compiler=${1:?gcc or clang}
case "$compiler" in
  gcc) export CC=gcc CXX=g++ ;;
  clang) export CC=clang CXX=clang++ ;;
  *) echo "unknown compiler: $compiler (gcc or clang)" >&2; exit 2 ;;
esac
build=build-release-$compiler
jobs=${JOBS:-$(nproc)}
scripts/setup.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUAZMIR_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs"
if [ "${2:-}" = "--test" ]; then
  ctest --test-dir "$build" --output-on-failure -j "$jobs"
fi
