#!/usr/bin/env bash
# Builds QUAZMIR the way a user's build does (Release, from the CMake files
# alone) with GCC or with clang, warnings as errors, in build-release-COMPILER;
# --test also runs the tests there. Its install prefix is the folder prefix
# inside the build, so that scripts/install-test.sh can install it and start
# it from there.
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
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUAZMIR_WERROR=ON \
  -DCMAKE_INSTALL_PREFIX="$PWD/$build/prefix" >/dev/null
cmake --build "$build" -j "$jobs"
if [ "${2:-}" = "--test" ]; then
  ctest --test-dir "$build" --output-on-failure -j "$jobs"
fi
