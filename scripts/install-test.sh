#!/usr/bin/env bash
# The installed program: cmake --install of BUILD into its install prefix
# (which must lie inside BUILD, so nothing outside it is touched), then a
# start of the installed quazmir-headless with HOME in a temporary folder
# and no QUAZMIR_DRIVE_C, so drive C is new and empty. The program must copy
# the companion files from the prefix's data folder into C:\QUAZMIR, ask the
# first-time question, play the demo and end with status 0, leaving no
# scratch file. Its console picture must be the one the build tree's program
# shows after the same keys with the companion files installed as make run
# does. Both manual pages must format without warnings, the desktop entry
# must pass desktop-file-validate and open a file as a cartridge, and the
# icon must be in place. Then the same installation put in
# another folder with cmake --install --prefix must find its own files too.
#
#   scripts/install-test.sh [BUILD]   (default build-release-gcc)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release-gcc}
fail() {
  echo "install test: FAILED: $*" >&2
  exit 1
}

prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
build_path=$(realpath "$build")
case "$prefix" in
  "$build_path"/*) ;;
  *) fail "the install prefix of $build is $prefix: configure it with -DCMAKE_INSTALL_PREFIX inside $build" ;;
esac
rm -rf "$prefix"
cmake --install "$build" >/dev/null

work=$(mktemp -d /tmp/quazmir-install.XXXXXX)
trap 'rm -rf "$work"' EXIT

for file in bin/quazmir bin/quazmir-headless share/applications/quazmir.desktop \
    share/icons/hicolor/128x128/apps/quazmir.png share/man/man6/quazmir.6 \
    share/man/man6/quazmir-headless.6; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
for page in quazmir.6 quazmir-headless.6; do
  warnings=$(groff -man -Tutf8 -ww -z "$prefix/share/man/man6/$page" 2>&1)
  [ -z "$warnings" ] || fail "the manual page $page: $warnings"
done
# The desktop entry hands a file manager's file to the program, as the type
# shared-mime-info gives *.nes.
entry="$prefix/share/applications/quazmir.desktop"
problems=$(desktop-file-validate "$entry" 2>&1) || fail "the desktop entry: $problems"
[ -z "$problems" ] || fail "the desktop entry: $problems"
grep -qx 'Exec=quazmir %f' "$entry" || fail "the desktop entry does not pass the file: $(grep Exec "$entry")"
grep -qx 'MimeType=application/x-nes-rom;' "$entry" || fail "the desktop entry takes no NES type"

# The first-time answer, the demo, the starting key, two seconds of play,
# a picture, and Esc with its last key.
script() {
  printf '%s\n' 'type C:\QUAZMIR' 'key ENTER' 'type DEMO.NES' 'key ENTER' 'key ENTER' \
    'polls 120' "screenshot $1" 'key ESC' 'key ENTER'
}

mkdir -p "$work/home"
script "$work/installed.png" >"$work/installed.txt"
status=0
env -u QUAZMIR_DRIVE_C HOME="$work/home" "$prefix/bin/quazmir-headless" "$work/installed.txt" \
  >"$work/installed.out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the installed program ended with status $status: $(cat "$work/installed.out")"
drive_c="$work/home/.local/share/quazmir/drive_c"
for file in "$prefix/share/quazmir"/*; do
  cmp -s "$file" "$drive_c/QUAZMIR/$(basename "$file")" || fail "$(basename "$file") was not copied into C:\\QUAZMIR"
done
grep -q 'C:\\QUAZMIR' "$drive_c/QUAZMIR.DAT" || fail "the first-time set-up did not keep its answer"
leftover=$(find "$drive_c" -name '*.tmp')
[ -z "$leftover" ] || fail "scratch files left behind: $leftover"

# The same keys from the build tree, with the companion files where make
# run puts them.
mkdir -p "$work/reference"
QUAZMIR_DRIVE_C="$work/reference" scripts/install-companion.sh "$build" >/dev/null
script "$work/reference.png" >"$work/reference.txt"
QUAZMIR_DRIVE_C="$work/reference" HOME="$work/home" "$build/bin/quazmir-headless" \
  "$work/reference.txt" >"$work/reference.out" 2>&1 || fail "the build tree's program failed: $(cat "$work/reference.out")"
cmp -s "$work/installed.png" "$work/reference.png" || fail "the installed program shows another picture"
# Moved: installed with --prefix into a folder the build does not know,
# and the configured prefix gone, so only the files beside the program can
# be found.
rm -rf "$prefix"
moved="$work/moved"
cmake --install "$build" --prefix "$moved" >/dev/null
mkdir -p "$work/home2"
script "$work/moved.png" >"$work/moved.txt"
env -u QUAZMIR_DRIVE_C HOME="$work/home2" "$moved/bin/quazmir-headless" "$work/moved.txt" \
  >"$work/moved.out" 2>&1 || fail "the moved installation failed: $(cat "$work/moved.out")"
cmp -s "$moved/share/quazmir/DEMO.NES" "$work/home2/.local/share/quazmir/drive_c/QUAZMIR/DEMO.NES" ||
  fail "the moved installation did not copy its own companion files"
cmp -s "$work/moved.png" "$work/reference.png" || fail "the moved installation shows another picture"
echo "install test: installed in $prefix and in another folder, started from each: the demo plays"
