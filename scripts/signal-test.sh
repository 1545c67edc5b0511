#!/usr/bin/env bash
# Ends the user did not choose. While the demo cartridge runs, each of
# SIGHUP, SIGQUIT, SIGTERM and SIGINT is sent to the program: it must end
# within 10 s with no scratch file left, and a second start on the same
# drive C right after must load the cartridge (the directory's lock is
# free again). The headless runner also gets SIGUSR1, SIGUSR2 and SIGALRM,
# runs into a file-size limit and writes to a reader that has gone, and
# its script ends with status 2 and 3: the same clean-up each time. The
# headless runner ends with status 1 for each signal; the
# window with status 1 for SIGHUP and SIGQUIT and with 0 for SIGINT and
# SIGTERM, which reach it as SDL's quit event, as closing it does. The
# window is also destroyed by another X client, and loses its X server
# (Xvfb killed): the same clean-up, status 1.
#
#   scripts/signal-test.sh headless [BUILD]
#   scripts/signal-test.sh window [BUILD]   (starts Xvfb servers of its own)
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:?usage: scripts/signal-test.sh headless|window [BUILD]}
build=${2:-build}

work=$(mktemp -d /tmp/quazmir-signals.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "signal test: FAILED: $*" >&2
  exit 1
}

drive="$work/drive"
mkdir -p "$drive"
QUAZMIR_DRIVE_C="$drive" scripts/install-companion.sh "$build" >/dev/null
headless() {  # SCRIPT-TEXT: runs quazmir-headless on drive C; sets status
  printf '%b' "$1" >"$work/run.script"
  status=0
  QUAZMIR_DRIVE_C="$drive" "$build/bin/quazmir-headless" "$work/run.script" \
    >"$work/run.log" 2>&1 || status=$?
}
headless 'type C:\\QUAZMIR\nkey ENTER\nstop\n'
[ "$status" = 0 ] || fail "the set-up run ended with status $status: $(cat "$work/run.log")"

scratch() { ls "$drive/QUAZMIR"/*.tmp 2>/dev/null || true; }
# Waits up to 10 s for the scratch files of the running program.
await_scratch() {
  for _ in $(seq 100); do [ -n "$(scratch)" ] && return; sleep 0.1; done
  fail "$1: no scratch files while the cartridge runs"
}
# Waits up to 10 s for the program to end; sets status.
ended() {
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app" 2>/dev/null && fail "$1: still running 10 s after it"
  status=0
  wait "$app" || status=$?
}
# What every row checks once the program has ended.
left_clean() {  # WHAT WANTED-STATUS
  [ "$status" = "$2" ] || fail "$1: ended with status $status, not $2: $(cat "$work/app.err")"
  [ -z "$(scratch)" ] || fail "$1: scratch files left: $(scratch)"
  headless 'type DEMO.NES\nkey ENTER\nkey ESC\nkey SPACE\n'
  [ "$status" = 0 ] || fail "$1: the next start ended with status $status: $(cat "$work/run.log")"
  [ -z "$(scratch)" ] || fail "$1: the next start left scratch files"
  echo "signal test: $1 deletes the scratch files and frees the directory"
}

# The shell gives its background jobs SIGINT and SIGQUIT ignored, and the
# program keeps a signal ignored from its start: env starts it with both.
signals=(HUP QUIT TERM INT)

if [ "$mode" = headless ]; then
  for signal in "${signals[@]}" USR1 USR2 ALRM; do
    printf 'type DEMO.NES\nkey ENTER\nkey ENTER\npolls 999999999\n' >"$work/play.script"
    QUAZMIR_DRIVE_C="$drive" env --default-signal=INT,QUIT \
      "$build/bin/quazmir-headless" "$work/play.script" >"$work/app.log" 2>"$work/app.err" &
    app=$!
    pids+=($app)
    await_scratch "SIG$signal"
    sleep 0.3
    kill -s "$signal" "$app"
    ended "SIG$signal"
    grep -qx "quazmir: SIG$signal ends the program" "$work/app.err" ||
      fail "SIG$signal: standard error says '$(cat "$work/app.err")'"
    left_clean "SIG$signal to quazmir-headless" 1
  done
  # The script's own ends other than stop: an output refused and a key
  # released that is not held (status 2), the script run out (status 3).
  play='type DEMO.NES\nkey ENTER\nkey ENTER\npolls 5\n'
  for row in "2 an output refused:screenshot $work\n" "2 a release of a key not held:release A\n" \
    "3 the script run out:"; do
    want=${row%% *}
    what=${row#* }
    what=${what%%:*}
    printf '%b' "$play${row#*:}" >"$work/play.script"
    status=0
    QUAZMIR_DRIVE_C="$drive" "$build/bin/quazmir-headless" "$work/play.script" \
      >"$work/app.log" 2>"$work/app.err" || status=$?
    left_clean "$what" "$want"
  done
  # A file-size limit: the scratch files cannot be written, and the write
  # says so (SIGXFSZ is ignored) instead of the signal ending the program.
  printf '%b' "${play}key ENTER\n" >"$work/play.script"
  status=0
  (
    ulimit -f 16
    QUAZMIR_DRIVE_C="$drive" "$build/bin/quazmir-headless" "$work/play.script" \
      >"$work/app.log" 2>"$work/app.err"
  ) || status=$?
  grep -q "quazmir: " "$work/app.err" || fail "a file-size limit: standard error says '$(cat "$work/app.err")'"
  left_clean "a file-size limit (SIGXFSZ)" 1
  # Standard error a pipe whose reader has gone (SIGPIPE is ignored).
  printf '%b' "$play" >"$work/play.script"
  {
    piped=0
    QUAZMIR_DRIVE_C="$drive" "$build/bin/quazmir-headless" "$work/play.script" 2>&1 || piped=$?
    echo "$piped" >"$work/status"
  } | true
  status=$(cat "$work/status")
  left_clean "a reader gone from standard error (SIGPIPE)" 3
  exit 0
fi

[ "$mode" = window ] || fail "unknown mode $mode"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh)"
done
source scripts/xvfb.sh
start_xvfb "$work"
xvfb=${pids[-1]}

# Starts the window on drive C and the demo on its console picture.
play_in_window() {
  SDL_AUDIODRIVER=dummy QUAZMIR_DRIVE_C="$drive" env --default-signal=INT,QUIT \
    "$build/bin/quazmir" >"$work/app.log" 2>"$work/app.err" &
  app=$!
  pids+=($app)
  window=$(timeout 20 xdotool search --sync --all --pid "$app" --name '^QUAZMIR' | head -n 1) ||
    fail "$1: no window"
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  sleep 2  # the title screen's colour flash
  xdotool type --delay 40 'DEMO.NES'
  xdotool key --delay 40 Return
  await_scratch "$1"
  sleep 0.5
  xdotool key Return
  sleep 0.5
}

for signal in "${signals[@]}"; do
  play_in_window "SIG$signal"
  kill -s "$signal" "$app"
  ended "SIG$signal"
  case $signal in
    HUP | QUIT)
      grep -qx "quazmir: SIG$signal ends the program" "$work/app.err" ||
        fail "SIG$signal: standard error says '$(cat "$work/app.err")'"
      left_clean "SIG$signal to the window" 1
      ;;
    *) left_clean "SIG$signal to the window" 0 ;;
  esac
done

play_in_window "the destroyed window"
xdotool windowclose "$window"
ended "the destroyed window"
grep -q "^quazmir: the display ended the window (X error [0-9]*)$" "$work/app.err" ||
  fail "the destroyed window: standard error says '$(cat "$work/app.err")'"
left_clean "the window destroyed by another program" 1

play_in_window "the lost display"
kill "$xvfb"
ended "the lost display"
grep -qx "quazmir: the connection to the display is lost" "$work/app.err" ||
  fail "the lost display: standard error says '$(cat "$work/app.err")'"
left_clean "the window's lost display" 1
