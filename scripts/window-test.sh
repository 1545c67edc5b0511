#!/usr/bin/env bash
# The real window under a virtual X server: starts `quazmir` with a drive C
# of its own, answers the first-time prompt, types DEMO.NES, starts the demo
# with F2 (frame rate hidden), and compares screenshots of the title screen,
# the controls screen and the console picture with what quazmir-headless
# shows after the same keys. The console picture keeps moving, so it is
# compared with each of the headless frames up to a little past the time
# the window has run: one of them must be the same picture. Last, the
# window is closed as a window manager's close button does it, and the
# scratch files must be gone.
#
#   scripts/window-test.sh [BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
for tool in Xvfb xdotool import compare identify cc; do
  command -v "$tool" >/dev/null || { echo "window test: $tool is missing (scripts/setup.sh)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/quazmir-window.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "window test: FAILED: $*" >&2
  [ -n "${KEEP:-}" ] && { cp -r "$work" "$KEEP"; echo "pictures kept in $KEEP" >&2; }
  exit 1
}

cc -o "$work/close_window" tests/window/close_window.c -lX11

# A free display number.
number=90
while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do number=$((number + 1)); done
export DISPLAY=":$number"
# 1024x768: the window opens at 640x480, one window pixel per screen pixel.
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

window_drive="$work/window-drive"
headless_drive="$work/headless-drive"
for drive in "$window_drive" "$headless_drive"; do
  mkdir -p "$drive"
  QUAZMIR_DRIVE_C="$drive" scripts/install-companion.sh "$build" >/dev/null
done

# The demo plays with sound on, into SDL's dummy audio device.
SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} QUAZMIR_DRIVE_C="$window_drive" "$build/bin/quazmir" >"$work/window.log" 2>&1 &
app=$!
pids+=($app)
window=$(timeout 20 xdotool search --sync --name '^QUAZMIR$' | head -n 1) || fail "no window"
xdotool mousemove --window "$window" 320 240
xdotool windowfocus --sync "$window" 2>/dev/null || true

shot() {  # the window's picture as NAME.png
  import -window "$window" "$work/$1.png"
}
same() {  # the number of pixels in which two pictures differ
  compare -metric AE "$1" "$2" null: 2>&1 || true
}
typed() {
  xdotool type --delay 40 "$1"
  xdotool key --delay 40 Return
}

sleep 1
typed 'C:\QUAZMIR'
sleep 3                     # the title screen with its colour flash
shot title
typed 'DEMO.NES'
sleep 2
shot controls
ls "$window_drive/QUAZMIR"/*.tmp >/dev/null 2>&1 || fail "no scratch files while the cartridge is loaded"
xdotool key F2
started=$(date +%s%N)
sleep 2
shot console
elapsed_ms=$(( ($(date +%s%N) - started) / 1000000 ))

# The same keys headless, with a screenshot of every frame the window can
# have shown by then (at most 60 a second) and a little more.
frames=$(( (elapsed_ms + 1000) * 60 / 1000 ))
{
  echo 'type C:\QUAZMIR'
  echo 'key ENTER'
  echo "screenshot $work/headless-title.png"
  echo 'type DEMO.NES'
  echo 'key ENTER'
  echo "screenshot $work/headless-controls.png"
  echo 'key F2'
  for frame in $(seq -w 0 "$frames"); do
    echo "screenshot $work/headless-frame-$frame.png"
    echo 'polls 1'
  done
  echo 'stop'
} >"$work/headless.script"
QUAZMIR_DRIVE_C="$headless_drive" "$build/bin/quazmir-headless" "$work/headless.script" \
  >"$work/headless.log" 2>&1 || fail "quazmir-headless: $(cat "$work/headless.log")"

for screen in title controls; do
  differing=$(same "$work/$screen.png" "$work/headless-$screen.png")
  [ "$differing" = 0 ] || fail "the $screen screen differs from the headless one in $differing pixels"
  echo "window test: the $screen screen is the headless one"
done

wanted=$(identify -format '%#' "$work/console.png")
match=""
for picture in "$work"/headless-frame-*.png; do
  if [ "$(identify -format '%#' "$picture")" = "$wanted" ]; then match=$picture; break; fi
done
if [ -z "$match" ]; then
  best=$(for picture in "$work"/headless-frame-*.png; do echo "$(same "$work/console.png" "$picture") $picture"; done |
         sort -n | head -n 1)
  fail "the console picture is none of the $frames headless frames (closest: $best)"
fi
echo "window test: the console picture is headless frame $(basename "$match" .png | sed 's/.*-//') (the window ran $elapsed_ms ms)"

"$work/close_window" "$window"
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "the program is still running 10 s after the window was closed"
status=0
wait "$app" || status=$?
[ "$status" = 0 ] || fail "the program ended with status $status: $(cat "$work/window.log")"
grep -q "no sound device" "$work/window.log" && fail "the window ran silent: $(cat "$work/window.log")"
leftover=$(ls "$window_drive/QUAZMIR"/*.tmp 2>/dev/null || true)
[ -z "$leftover" ] || fail "scratch files left after closing the window: $leftover"
echo "window test: closing the window ended the program and deleted the scratch files"
