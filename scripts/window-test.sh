#!/usr/bin/env bash
# The real window under a virtual X server: starts `quazmir` with a drive C
# of its own, answers the first-time prompt, types DEMO.NES, starts the demo
# with F2 (frame rate hidden), and compares screenshots of the title screen,
# the controls screen and the console picture with what quazmir-headless
# shows after the same keys. The console picture keeps moving, so it is
# compared with each of the headless frames up to a little past the time
# the window has run: one of them must be the same picture. Then the
# window is closed as a window manager's close button does it, and the
# scratch files must be gone. Two more starts on the same drive C: a typo
# in the cartridge name keeps the window and its message up, titled
# "QUAZMIR - press a key to close", until a key ends it with status 1; and
# Esc on the console picture shows the same title during its last key wait,
# then ends with status 0 and no scratch file left. F12 on the console
# picture prints the saved picture's path and shows it in the title; it
# passes over a dangling link planted at the next picture's name, and when
# the folder cannot take pictures the title and standard error say why. The
# typo's reason goes to standard error; a second copy started on the same
# drive C while the first plays is refused ("QUAZMIR is already running in
# C:\QUAZMIR", status 1) and the first plays on. A held cursor key moves the
# demo's face on every frame, well past what the keyboard's repeat gives,
# and two held cursor keys both move it on every frame. F11 shows the
# sound's state in the title; F5, F6, F7, F3 and Pause save, pick a slot,
# load, reset and pause, each saying so in the title; F12's path, F11's state and the last key
# wait's title also show on the strip below the picture (no window manager
# runs, so no title bar shows). `quazmir DEMO.NES` shows the name in the
# title screen's field, then the controls screen; and a test cartridge of
# ours reads Right and A held together in at least 95% of its frames. A
# save of a sound cartridge of ours after 12 s of silence loads, and F5
# just before the window's close or Esc is saved before the end.
# The player's settings: a key of one's own moves the demo's face and the
# designed key it replaced does not, a bad line is named on standard error
# and in the window, - and = step the volume and show it on the strip, F9
# switches the picture and the next start of the cartridge remembers it,
# the hint to press F9 comes for a cartridge of ours with 8x16 sprites and
# not for the demo, and the warning for a mapper that is not built shows on
# the strip.
# The first-time set-up shows C:\QUAZMIR already typed; the backquote held
# fast-forwards at least 3 times as fast and Backspace held rewinds the
# face back to where it stood 5 s before; a folder dropped on the window
# is refused on the strip, a dropped cartridge loads, on the title and the
# controls screen, and a drop during play is noted; on a 1280x1024 screen
# the window and its strip fit.
# Last, scripts/signal-test.sh sends SIGHUP, SIGQUIT, SIGTERM and SIGINT
# to the window while the demo plays, and takes its X server away: no
# scratch file may be left.
#
#   scripts/window-test.sh [BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
for tool in Xvfb xdotool import compare identify cc; do
  command -v "$tool" >/dev/null || { echo "window test: $tool is missing (scripts/setup.sh)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/quazmir-window.XXXXXX)
# The settings are the test's own, never the user's.
export XDG_CONFIG_HOME="$work/config"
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
cc -o "$work/drop_file" tests/window/drop_file.c -lX11

source scripts/xvfb.sh
start_xvfb "$work"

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

shot() {  # the window's picture as NAME.png, without the message strip below it
  import -window "$window" -crop 640x480+0+0 +repage "$work/$1.png"
}
# Without a window manager no title bar shows, so the window has a strip
# below the picture where the title's messages are drawn. Prints the number
# of lit pixels in it.
strip_pixels() {
  import -window "$window" "$work/strip.png"
  convert "$work/strip.png" -crop 640x24+0+480 +repage -threshold 50% -format '%[fx:int(mean*w*h+0.5)]' info:
}
same() {  # the number of pixels in which two pictures differ
  compare -metric AE "$1" "$2" null: 2>&1 || true
}
typed() {
  xdotool type --delay 40 "$1"
  xdotool key --delay 40 Return
}

sleep 1
# The first-time set-up shows C:\QUAZMIR already typed, as the companion
# files are there: Enter takes it.
shot setup
differing=$(same "$work/setup.png" tests/golden/app_first_time_setup_offered.png)
[ "$differing" = 0 ] || fail "the first-time set-up differs from its offered answer in $differing pixels"
echo "window test: the first-time set-up shows C:\QUAZMIR in its field"
xdotool key Return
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

# The window's title now, or "" when it has gone.
title() { xdotool getwindowname "$window" 2>/dev/null || true; }
closing_title='QUAZMIR - press a key to close'
# Starts the window again on the drive, which now knows its directory.
start_again() {
  SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} HOME="$work/home" QUAZMIR_DRIVE_C="$window_drive" \
    "$build/bin/quazmir" >"$work/$1.log" 2>"$work/$1.err" &
  app=$!
  pids+=($app)
  window=$(timeout 20 xdotool search --sync --all --pid "$app" --name '^QUAZMIR' | head -n 1) || fail "$1: no window"
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  sleep 3  # the title screen with its colour flash
}
# Waits up to 10 s for the program to end; sets status.
ended() {
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app" 2>/dev/null && fail "$1: the program is still running 10 s after the key"
  status=0
  wait "$app" || status=$?
}

start_again typo
typed 'DEMO.NSE'
sleep 2
kill -0 "$app" 2>/dev/null || fail "typo: the window closed at once after the invalid name"
[ "$(title)" = "$closing_title" ] || fail "typo: the window is titled '$(title)'"
shot typo
grep -qF 'quazmir: Invalid filename, terminating program...' "$work/typo.err" ||
  fail "typo: standard error says '$(cat "$work/typo.err")'"
xdotool key space
ended typo
[ "$status" = 1 ] || fail "typo: the program ended with status $status, not 1"
echo "window test: a typo in the cartridge name keeps the message up until a key, then status 1"

start_again escape
typed 'DEMO.NES'
sleep 2
xdotool key Return
sleep 1
[ "$(title)" = QUAZMIR ] || fail "escape: the running window is titled '$(title)'"
xdotool key F12
sleep 0.5
picture="$work/home/.local/share/quazmir/screenshots/quazmir-0001.png"
[ "$(cat "$work/escape.log")" = "$picture" ] || fail "F12 printed '$(cat "$work/escape.log")', not $picture"
[ -s "$picture" ] || fail "F12 saved no picture at $picture"
[ "$(title)" = "$picture" ] || fail "after F12 the window is titled '$(title)'"
[ "$(strip_pixels)" -gt 0 ] || fail "after F12 the strip below the picture is empty"
sleep 2
[ "$(title)" = QUAZMIR ] || fail "two seconds after F12 the window is titled '$(title)'"
[ "$(strip_pixels)" = 0 ] || fail "two seconds after F12 the strip below the picture still shows a message"
echo "window test: F12 prints the picture's path and shows it in the title and below the picture for two seconds"
# A dangling link planted at the next picture's name is passed over and its
# target never made; a folder that cannot take pictures gives the reason,
# on standard error and in the title, and leaves nothing behind.
shots="$work/home/.local/share/quazmir/screenshots"
ln -s "$work/planted.png" "$shots/quazmir-0002.png"
xdotool key F12
sleep 0.5
[ -s "$shots/quazmir-0003.png" ] || fail "F12 past a planted link saved no quazmir-0003.png"
[ ! -e "$work/planted.png" ] || fail "F12 wrote through the link planted at quazmir-0002.png"
mv "$shots" "$work/screenshots.kept"
: >"$shots"
xdotool key F12
sleep 0.5
refusal="QUAZMIR cannot save a screenshot in $shots: screenshots is not a folder"
[ "$(title)" = "$refusal" ] || fail "F12 into a file named like the folder: the window is titled '$(title)'"
grep -qxF "quazmir: cannot save a screenshot in $shots: screenshots is not a folder" \
  "$work/escape.err" || fail "F12 into a file named like the folder: standard error says '$(cat "$work/escape.err")'"
[ ! -s "$shots" ] || fail "F12 wrote into the file named like the folder"
sleep 2
[ "$(title)" = QUAZMIR ] || fail "two seconds after a failed F12 the window is titled '$(title)'"
rm "$shots"
# The folder itself a link: refused, and nothing is written at its target.
mkdir "$work/linked-shots"
ln -s "$work/linked-shots" "$shots"
xdotool key F12
sleep 0.5
refusal="QUAZMIR cannot save a screenshot in $shots: screenshots is a symbolic link"
[ "$(title)" = "$refusal" ] || fail "F12 into a linked folder: the window is titled '$(title)'"
[ -z "$(ls -A "$work/linked-shots")" ] || fail "F12 wrote through the link planted for the folder"
sleep 2
rm "$shots"
mv "$work/screenshots.kept" "$shots"
echo "window test: F12 follows no link planted at a picture's name or for its folder, and says why it saved nothing"
# F11: the sound off and on, its state shown for two seconds.
xdotool key F11
sleep 0.3
[ "$(title)" = "QUAZMIR - sound off" ] || fail "after F11 the window is titled '$(title)'"
[ "$(strip_pixels)" -gt 0 ] || fail "after F11 the strip below the picture is empty"
xdotool key F11
sleep 0.3
[ "$(title)" = "QUAZMIR - sound on" ] || fail "after F11 twice the window is titled '$(title)'"
sleep 2
[ "$(title)" = QUAZMIR ] || fail "two seconds after F11 the window is titled '$(title)'"
echo "window test: F11 shows 'sound off', then 'sound on', for two seconds"
# F5 saves the machine into the slot, F6 picks the next slot, F7 loads,
# F3 resets and Pause holds everything; each says so in the title.
saves="$work/home/.local/share/quazmir/saves"
xdotool key F5
sleep 0.5
[ "$(title)" = "QUAZMIR - saved to slot 1" ] || fail "after F5 the window is titled '$(title)'"
slot=$(ls -d "$saves"/DEMO.NES-*/slot1 2>/dev/null | head -n 1)
[ -n "$slot" ] && grep -q '^cpu.pc ' "$slot/MACHINE.TXT" || fail "F5 saved no slot1 in $saves"
cmp -s "$slot/PRGROM.tmp" "$window_drive/QUAZMIR/PRGROM.tmp" || fail "slot1's PRGROM.tmp is not the running one"
xdotool key F6
sleep 0.3
[ "$(title)" = "QUAZMIR - slot 2" ] || fail "after F6 the window is titled '$(title)'"
xdotool key F7
sleep 0.5
[ "$(title)" = "QUAZMIR - slot 2 is empty" ] || fail "F7 on an empty slot: the window is titled '$(title)'"
grep -qxF "quazmir: slot 2 is empty" "$work/escape.err" || fail "F7 on an empty slot: standard error says '$(cat "$work/escape.err")'"
for _ in 1 2 3 4 5 6 7 8; do xdotool key F6; done
sleep 0.3
[ "$(title)" = "QUAZMIR - slot 1" ] || fail "after F6 nine times the window is titled '$(title)'"
xdotool key F7
sleep 0.5
[ "$(title)" = "QUAZMIR - loaded slot 1" ] || fail "after F7 the window is titled '$(title)'"
sleep 2
xdotool key Pause
sleep 0.3
[ "$(title)" = "QUAZMIR - paused" ] || fail "after Pause the window is titled '$(title)'"
paused_tick=$(od -An -tu1 -j4 -N1 "$window_drive/QUAZMIR/NES-RAM.tmp" | tr -d ' ')
sleep 0.5
[ "$(od -An -tu1 -j4 -N1 "$window_drive/QUAZMIR/NES-RAM.tmp" | tr -d ' ')" = "$paused_tick" ] ||
  fail "the demo's frame tick runs on while paused"
xdotool key Pause
sleep 0.5
[ "$(title)" = QUAZMIR ] || fail "after Pause twice the window is titled '$(title)'"
[ "$(od -An -tu1 -j4 -N1 "$window_drive/QUAZMIR/NES-RAM.tmp" | tr -d ' ')" != "$paused_tick" ] ||
  fail "the demo's frame tick stands still after the pause"
xdotool key F3
sleep 0.5
[ "$(title)" = "QUAZMIR - reset" ] || fail "after F3 the window is titled '$(title)'"
sleep 2
echo "window test: F5 saves, F6 picks the slot, F7 loads or says the slot is empty, Pause holds the game, F3 resets"

# A second copy on the same drive C, while this one plays: refused when it
# would make the scratch files, and this one plays on.
first=$app
first_window=$window
start_again second
typed 'DEMO.NES'
sleep 2
kill -0 "$app" 2>/dev/null || fail "second copy: the window closed at once"
[ "$(title)" = "$closing_title" ] || fail "second copy: the window is titled '$(title)'"
grep -qF 'QUAZMIR is already running in C:\QUAZMIR' "$work/second.err" ||
  fail "second copy: standard error says '$(cat "$work/second.err")'"
xdotool key space
ended second
[ "$status" = 1 ] || fail "second copy: ended with status $status, not 1"
app=$first
window=$first_window
xdotool windowfocus --sync "$window" 2>/dev/null || true
kill -0 "$app" 2>/dev/null || fail "the first copy ended when the second was refused"
tick() { od -An -tu1 -j4 -N1 "$window_drive/QUAZMIR/NES-RAM.tmp" | tr -d ' '; }
before=$(tick)
sleep 0.5
[ "$(tick)" != "$before" ] || fail "the first copy's frame tick stands still after the second was refused"
echo "window test: a second copy on the same drive C is refused and the first plays on"

# A held cursor key moves the demo's face 4 pixels on every frame, not at the
# keyboard's repeat rate (which moved it about 10 times in a second): the
# frames are counted by the demo's tick. Right, held, takes the face to the
# right edge; then Left is held for 0.8 s, less than the 60 frames that would
# take it to the left edge.
face_x() { od -An -tu1 -j8 -N1 "$window_drive/QUAZMIR/NES-RAM.tmp" | tr -d ' '; }
face_y() { od -An -tu1 -j9 -N1 "$window_drive/QUAZMIR/NES-RAM.tmp" | tr -d ' '; }
hold_until() {  # KEYS PLACE: holds the keys until the face is at PLACE ("x y"), at most 5 s
  xdotool keydown $1
  for _ in $(seq 50); do [ "$(face_x) $(face_y)" = "$2" ] && break; sleep 0.1; done
  xdotool keyup $1
  sleep 0.2
  [ "$(face_x) $(face_y)" = "$2" ] || fail "$1 held for 5 s left the face at $(face_x) $(face_y), not $2"
}
hold_until Right "240 $(face_y)"
xdotool keydown Left
first_tick=$(tick)
sleep 0.8
last_tick=$(tick)
xdotool keyup Left
sleep 0.2
moves=$(( (240 - $(face_x)) / 4 ))
frames=$(( (last_tick - first_tick + 256) % 256 ))
[ "$moves" -ge 20 ] && [ "$moves" -ge $((frames - 1)) ] ||
  fail "Left held for 0.8 s moved the face $moves times in $frames frames"
echo "window test: Left held for 0.8 s moved the face $moves times in $frames frames"

# Two keys held both act on every frame. The keyboard repeats only the last
# key pressed (Up here); its repeats are dropped on the console picture.
# From the bottom right corner (x 240, y 223), both held for 0.8 s, less
# than the 50 frames that would take the face to the top edge.
hold_until "Right Down" "240 223"
xdotool keydown Left Up
first_tick=$(tick)
sleep 0.8
last_tick=$(tick)
xdotool keyup Left Up
sleep 0.2
lefts=$(( (240 - $(face_x)) / 4 ))
ups=$(( (223 - $(face_y)) / 4 ))
frames=$(( (last_tick - first_tick + 256) % 256 ))
[ "$lefts" -ge 20 ] && [ "$lefts" -ge $((frames - 1)) ] && [ "$ups" -ge $((frames - 1)) ] ||
  fail "Left and Up held for 0.8 s moved the face $lefts times left and $ups times up in $frames frames"
echo "window test: Left and Up held together: $lefts moves left, $ups up in $frames frames"
# Fast-forward: the backquote held runs the demo at least 3 times as fast
# (up to 8), by its frame tick, with "fast forward" in the title and on
# the strip.
xdotool keydown grave
sleep 0.3
from=$(date +%s%N)
first_tick=$(tick)
sleep 0.4
last_tick=$(tick)
to=$(date +%s%N)
fast_title=$(title)
fast_strip=$(strip_pixels)
xdotool keyup grave
sleep 0.3
frames=$(( (last_tick - first_tick + 256) % 256 ))
elapsed_ms=$(( (to - from) / 1000000 ))
[ $((frames * 1000)) -ge $((3 * 60 * elapsed_ms)) ] ||
  fail "the backquote held ran $frames frames in $elapsed_ms ms, not 3 times 60 a second"
[ "$fast_title" = "QUAZMIR - fast forward" ] || fail "while fast-forwarding the window is titled '$fast_title'"
[ "$fast_strip" -gt 0 ] || fail "while fast-forwarding the strip below the picture is empty"
[ "$(title)" = QUAZMIR ] || fail "after fast-forward the window is titled '$(title)'"
echo "window test: fast-forward ran $frames frames in $elapsed_ms ms"

# Rewind: the face stands still, moves to the right edge, stands there;
# 5 s after it stood still, Backspace held for 1.5 s (6 s of frames at 60
# a second, going back 4 a frame) brings it back where it stood.
standing="$(face_x) $(face_y)"
standing_since=$(date +%s)
sleep 1
hold_until Right "240 $(face_y)"
while [ $(( $(date +%s) - standing_since )) -lt 6 ]; do sleep 0.1; done
xdotool keydown BackSpace
sleep 1.5
back_title=$(title)
xdotool keyup BackSpace
sleep 0.3
[ "$back_title" = "QUAZMIR - rewind" ] || fail "while rewinding the window is titled '$back_title'"
[ "$(face_x) $(face_y)" = "$standing" ] ||
  fail "rewind left the face at $(face_x) $(face_y), not at $standing where it stood 5 s before"
before=$(tick)
sleep 0.3
[ "$(tick)" != "$before" ] || fail "the demo stands still after the rewind was let go"
echo "window test: rewind brought the face back to $standing, and the demo plays on"

xdotool key Escape
sleep 1
kill -0 "$app" 2>/dev/null || fail "escape: the window closed without the last key"
[ "$(title)" = "$closing_title" ] || fail "escape: during the last key wait the window is titled '$(title)'"
leftover=$(ls "$window_drive/QUAZMIR"/*.tmp 2>/dev/null || true)
[ -z "$leftover" ] || fail "escape: scratch files left after Esc: $leftover"
xdotool key space
ended escape
[ "$status" = 0 ] || fail "escape: the program ended with status $status, not 0"
echo "window test: Esc shows '$closing_title' until the last key, then status 0"

# quazmir DEMO.NES: the name is typed into the title screen's field for the
# user, so the field shows what the same name typed shows (headless, on the
# drive that knows its directory), and the controls screen follows.
{
  echo 'type DEMO.NES'
  echo "screenshot $work/headless-named.png"
  echo 'stop'
} >"$work/named.script"
QUAZMIR_DRIVE_C="$headless_drive" "$build/bin/quazmir-headless" "$work/named.script" \
  >"$work/headless.log" 2>&1 || fail "quazmir-headless: $(cat "$work/headless.log")"
wanted=$(identify -format '%#' "$work/headless-named.png")
HOME="$work/home" QUAZMIR_DRIVE_C="$window_drive" "$build/bin/quazmir" DEMO.NES >"$work/named.log" 2>&1 &
app=$!
pids+=($app)
window=$(timeout 20 xdotool search --sync --all --pid "$app" --name '^QUAZMIR' | head -n 1) || fail "named: no window"
seen=""
for n in $(seq 100); do
  shot named
  if [ "$(identify -format '%#' "$work/named.png")" = "$wanted" ]; then seen=$n; break; fi
  sleep 0.02
done
[ -n "$seen" ] || fail "quazmir DEMO.NES never showed the name in the title screen's field"
sleep 2
shot named-controls
differing=$(same "$work/named-controls.png" "$work/headless-controls.png")
[ "$differing" = 0 ] || fail "after quazmir DEMO.NES the controls screen differs from the headless one in $differing pixels"
echo "window test: quazmir DEMO.NES shows the name in the field, then the controls screen"
xdotool key Escape
sleep 1
[ "$(title)" = "$closing_title" ] || fail "named: during the last key wait the window is titled '$(title)'"
[ "$(strip_pixels)" -gt 0 ] || fail "named: during the last key wait the strip below the picture is empty"
xdotool key space
ended named
[ "$status" = 0 ] || fail "named: the program ended with status $status, not 0"
echo "window test: the last key wait's message shows below the picture too"

# Right and A held together are both pressed on every frame: a cartridge of
# ours counts, in work RAM, the frames (bytes 0-1) and the frames in which it
# read both Right and A on joypad 1 (bytes 2-3). Held for 1.5 s, at least 95%
# of the frames counted meanwhile must have had both.
# Starts the window on a cartridge of ours (CARTRIDGE LOG), past its
# controls screen.
start_cartridge() {
  SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} HOME="$work/home" QUAZMIR_DRIVE_C="$window_drive" \
    "$build/bin/quazmir" "$1" >"$work/$2.log" 2>"$work/$2.err" &
  app=$!
  pids+=($app)
  window=$(timeout 20 xdotool search --sync --all --pid "$app" --name '^QUAZMIR' | head -n 1) || fail "$2: no window"
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  sleep 3
  xdotool key Return
}
cp "$build/roms/held_buttons.nes" "$window_drive/QUAZMIR/HELDBTNS.NES"
start_cartridge HELDBTNS.NES held
sleep 0.5
counters() { od -An -tu2 -j0 -N4 "$window_drive/QUAZMIR/NES-RAM.tmp"; }
xdotool keydown Right m
read -r first_frames first_both < <(counters)
sleep 1.5
read -r last_frames last_both < <(counters)
xdotool keyup Right m
frames=$(( (last_frames - first_frames + 65536) % 65536 ))
both=$(( (last_both - first_both + 65536) % 65536 ))
[ "$frames" -ge 60 ] && [ $((both * 100)) -ge $((frames * 95)) ] ||
  fail "Right and A held for 1.5 s were both pressed in $both of $frames frames"
echo "window test: Right and A held for 1.5 s were both pressed in $both of $frames frames"
xdotool key Escape
sleep 1
xdotool key space
ended held
[ "$status" = 0 ] || fail "held: the program ended with status $status, not 0"

# A save taken after a long silence of a sound cartridge of ours loads
# (its filters once held subnormal numbers that a load refused), and a
# save asked for just before the window is closed, or before Esc, is
# written before the program ends.
cp "$build/roms/sound_silence.nes" "$window_drive/QUAZMIR/SILENCE.NES"
silent_slot() { ls -d "$saves"/SILENCE.NES-*/slot"$1" 2>/dev/null | head -n 1; }
start_cartridge SILENCE.NES silence
sleep 12
xdotool key F5
sleep 0.5
[ "$(title)" = "QUAZMIR - saved to slot 1" ] || fail "silence: after F5 the window is titled '$(title)'"
xdotool key F7
sleep 0.5
[ "$(title)" = "QUAZMIR - loaded slot 1" ] ||
  fail "silence: after F7 the window is titled '$(title)': $(cat "$work/silence.err")"
xdotool key F6
sleep 0.3
xdotool key F5
"$work/close_window" "$window"
ended silence
[ "$status" = 0 ] || fail "silence: closed, the program ended with status $status"
[ -n "$(silent_slot 2)" ] && grep -q '^cpu.pc ' "$(silent_slot 2)/MACHINE.TXT" ||
  fail "F5 right before the window's close saved no slot 2"
start_cartridge SILENCE.NES silence-escape
sleep 1
xdotool key F6 F6 F6
sleep 0.3
xdotool key F5 Escape
sleep 0.5
[ "$(title)" = "QUAZMIR - saved to slot 4" ] || fail "silence: after F5 and Esc the window is titled '$(title)'"
sleep 2  # the save's message, then the last key wait's title
[ "$(title)" = "$closing_title" ] || fail "silence: after F5 and Esc the window is titled '$(title)'"
xdotool key space
ended silence-escape
[ "$status" = 0 ] || fail "silence: after Esc the program ended with status $status"
[ -n "$(silent_slot 4)" ] && grep -q '^cpu.pc ' "$(silent_slot 4)/MACHINE.TXT" ||
  fail "F5 right before Esc saved no slot 4"
echo "window test: a save after 12 s of silence loads; F5 right before the close or Esc is saved"
# The player's settings, in the test's own $XDG_CONFIG_HOME.
settings="$XDG_CONFIG_HOME/quazmir/quazmir.conf"
mkdir -p "$(dirname "$settings")"
printf '%s\n' "# the window test's own" 'joypad1.left = J' 'volume = 150' >"$settings"
# Starts the window on a cartridge named on the command line.
start_named() {  # NAME CARTRIDGE
  SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} HOME="$work/home" QUAZMIR_DRIVE_C="$window_drive" \
    "$build/bin/quazmir" "$2" >"$work/$1.log" 2>"$work/$1.err" &
  app=$!
  pids+=($app)
  window=$(timeout 20 xdotool search --sync --all --pid "$app" --name '^QUAZMIR' | head -n 1) || fail "$1: no window"
  xdotool windowfocus --sync "$window" 2>/dev/null || true
}
# Waits up to 4 s for the title to read TEXT (a pattern: * for any text).
wait_title() {
  for _ in $(seq 40); do [[ "$(title)" == $1 ]] && return 0; sleep 0.1; done
  return 1
}
# Ends the program with Esc and the last key.
end_with_escape() {
  xdotool key Escape
  sleep 1
  xdotool key space
  ended "$1"
  [ "$status" = 0 ] || fail "$1: the program ended with status $status, not 0"
}
hint='QUAZMIR - this game draws best with the console'"'"'s own picture: F9'

start_named keys DEMO.NES
skipped='quazmir.conf line 3: volume 150 is not 0 to 100, skipped'
wait_title "QUAZMIR - $skipped" || fail "settings: the bad line is not shown; the window is titled '$(title)'"
[ "$(strip_pixels)" -gt 0 ] || fail "settings: the bad line does not show on the strip"
grep -qxF "quazmir: $skipped" "$work/keys.err" || fail "settings: standard error says '$(cat "$work/keys.err")'"
sleep 3
xdotool key Return
sleep 0.5
x=$(face_x)
xdotool keydown Left
sleep 0.5
xdotool keyup Left
sleep 0.2
[ "$(face_x)" = "$x" ] || fail "Left, whose button the settings gave to J, moved the face from $x to $(face_x)"
xdotool keydown j
sleep 0.5
xdotool keyup j
sleep 0.2
[ "$(face_x)" -lt $((x - 40)) ] || fail "J, given joypad 1 Left, held for 0.5 s moved the face from $x to $(face_x)"
echo "window test: J given joypad 1's Left moves the demo's face, and Left no longer does"
for _ in $(seq 10); do [ "$(title)" != "$hint" ] || fail "the hint to press F9 came for the demo"; sleep 0.1; done
xdotool key minus
sleep 0.3
[ "$(title)" = "QUAZMIR - volume 90" ] || fail "after - the window is titled '$(title)'"
[ "$(strip_pixels)" -gt 0 ] || fail "after - the strip below the picture is empty"
xdotool key minus
xdotool key equal
sleep 0.3
[ "$(title)" = "QUAZMIR - volume 90" ] || fail "after - and = the window is titled '$(title)'"
grep -qx 'volume = 90' "$settings" && grep -qx "# the window test's own" "$settings" &&
  grep -qx 'joypad1.left = J' "$settings" || fail "the volume is not kept as the only change: $(cat "$settings")"
echo "window test: - and = step the volume by 10, shown on the strip and kept in the settings"
xdotool key F9
sleep 0.5
[ "$(title)" = "QUAZMIR - the console's own picture" ] || fail "after F9 the window is titled '$(title)'"
grep -A1 -F '[DEMO.NES-' "$settings" | grep -qx 'picture = console' ||
  fail "F9 kept no picture in the demo's section: $(cat "$settings")"
end_with_escape keys
start_named remember DEMO.NES
sleep 3
xdotool key Return
sleep 0.5
xdotool key F9
sleep 0.5
[ "$(title)" = "QUAZMIR - the designed picture" ] ||
  fail "F9 at the next start of the demo: the window is titled '$(title)'"
end_with_escape remember
echo "window test: F9 switches the picture, and the next start of the cartridge remembers it"

cp "$build/roms/true_picture_scenes.nes" "$window_drive/QUAZMIR/TALL.NES"
start_named tall TALL.NES
sleep 3
xdotool key Return
wait_title "$hint" || fail "8x16 sprites: no hint to press F9; the window is titled '$(title)'"
[ "$(strip_pixels)" -gt 0 ] || fail "8x16 sprites: the hint does not show on the strip"
end_with_escape tall
echo "window test: a cartridge with 8x16 sprites brings the hint to press F9"

# Mapper 5: the demo's header with a board that is not built.
cp "$window_drive/QUAZMIR/DEMO.NES" "$window_drive/QUAZMIR/MAPPER5.NES"
printf '\x51' | dd of="$window_drive/QUAZMIR/MAPPER5.NES" bs=1 seek=6 conv=notrunc status=none
start_named mapper MAPPER5.NES
wait_title 'QUAZMIR - this cartridge uses mapper 5; *' ||
  fail "mapper 5: the window is titled '$(title)' ($(cat "$work/mapper.err"))"
grep -q 'this cartridge uses mapper 5' "$work/mapper.err" || fail "mapper 5: standard error says '$(cat "$work/mapper.err")'"
[ "$(strip_pixels)" -gt 0 ] || fail "mapper 5: the warning does not show on the strip"
xdotool key Escape
sleep 1
xdotool key space
ended mapper
echo "window test: a mapper that is not built is warned of on the strip"
# Drops, through the XDND protocol as a file manager drops: a folder on the
# title screen is refused on the strip and the title screen stays; a
# cartridge loads as its typed name does, and dropped again on the controls
# screen it loads again; during play a drop is only noted.
cp "$window_drive/QUAZMIR/DEMO.NES" "$work/game.nes"
start_again drop
"$work/drop_file" "$window" "$work" || fail "drop: the folder could not be dropped"
sleep 0.3
[ "$(title)" = "QUAZMIR - $(basename "$work") is a folder, not a cartridge" ] ||
  fail "drop: after a folder the window is titled '$(title)'"
[ "$(strip_pixels)" -gt 0 ] || fail "drop: after a folder the strip below the picture is empty"
ls "$window_drive/QUAZMIR"/*.tmp >/dev/null 2>&1 && fail "drop: a folder loaded something"
"$work/drop_file" "$window" "$work/game.nes" || fail "drop: the cartridge could not be dropped"
sleep 2
shot dropped-controls
differing=$(same "$work/dropped-controls.png" "$work/headless-controls.png")
[ "$differing" = 0 ] || fail "drop: the controls screen differs from the typed name's in $differing pixels"
ls "$window_drive/QUAZMIR"/*.tmp >/dev/null 2>&1 || fail "drop: no scratch files after the dropped cartridge"
"$work/drop_file" "$window" "$work/game.nes" || fail "drop: the cartridge could not be dropped again"
sleep 1.2
shot dropped-reloading
sleep 2
shot dropped-again
[ "$(same "$work/dropped-reloading.png" "$work/headless-controls.png")" != 0 ] ||
  fail "drop: dropped on the controls screen, the cartridge did not load again"
differing=$(same "$work/dropped-again.png" "$work/headless-controls.png")
[ "$differing" = 0 ] || fail "drop: loaded again, the controls screen differs in $differing pixels"
xdotool key Return
sleep 1
before=$(tick)
sleep 0.3
[ "$(tick)" != "$before" ] || fail "drop: the dropped demo does not play"
"$work/drop_file" "$window" "$work/game.nes" || fail "drop: nothing could be dropped during play"
sleep 0.3
[ "$(title)" = "QUAZMIR - a cartridge is taken only on the title or controls screen" ] ||
  fail "drop: during play the window is titled '$(title)'"
xdotool key Escape
sleep 1
xdotool key space
ended drop
[ "$status" = 0 ] || fail "drop: the program ended with status $status, not 0"
echo "window test: a dropped folder is refused on the strip, a dropped cartridge loads (on the controls screen too), a drop during play is noted"

# A screen of 1024 lines without a window manager: the window at twice the
# size, with its strip, fits on it whole.
first_display=$DISPLAY
XVFB_SCREEN=1280x1024x24 start_xvfb "$work"
HOME="$work/home" QUAZMIR_DRIVE_C="$window_drive" "$build/bin/quazmir" >"$work/tall.log" 2>&1 &
app=$!
pids+=($app)
window=$(timeout 20 xdotool search --sync --all --pid "$app" --name '^QUAZMIR' | head -n 1) || fail "tall: no window"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$Y" -ge 0 ] && [ $((Y + HEIGHT)) -le 1024 ] || fail "on a 1024-line screen the window stands at $Y, $HEIGHT high"
kill "$app"
wait "$app" 2>/dev/null || true
export DISPLAY=$first_display
echo "window test: on a 1024-line screen the window fits ($HEIGHT lines from $Y)"

scripts/signal-test.sh window "$build"
