#!/usr/bin/env bash
# The window's cost: runs `quazmir` under a virtual X server on each
# cartridge for SECONDS (default 10), ROUNDS times (default 3) on a quiet
# machine and once with every core busy with another program (one spinning
# `yes` a core), and
# reports from the program's own frame timing (QUAZMIR_FRAME_TIMES, one
# line on standard error a frame shown):
#   - the frames a second it showed (the console: 60), the frames that
#     took over 20 ms (a retrace missed) counted a minute, and the longest
#     frame;
#   - the median time a frame spent outside the wait for the 60 Hz
#     schedule, in the window and in quazmir-headless on the same cartridge
#     run side by side with it (headless never waits: its whole frame),
#     and in a second quazmir-headless beside them that paces itself to
#     60 frames a second in real time as the window does
#     (QUAZMIR_FRAME_TIMES=paced: it sleeps until each frame is due);
#   - the window's use of a core (user and system time from /proc over
#     the same seconds);
#   - the silent gaps in each second of sound (10 ms windows with every
#     sample within 100 of zero, after one that was not): in what the
#     window's audio device played, quiet and busy, and in the sound the
#     headless run beside it made;
#   - the machine's load (the 1-minute average) as each run ended, the
#     quiet rounds' lowest and highest.
# The window plays into SDL's disk device (to /dev/null, paced by a timer)
# unless SDL_AUDIODRIVER names another. Cartridges: IDLE.NES (bench/idle.s:
# waits in a jump to itself, background and sprites shown), DEMO.NES,
# BUSY.NES (bench/busy.s: never idles, a steady note and no picture),
# BUSYDRAW.NES (the same with a full picture each frame) and POLLDRAW.NES
# (bench/poll_draw.s: waits by polling a work-RAM byte, as games do) and
# WORKTUNE.NES (bench/work_tune.s: works about half of each frame, plays a
# tune, then waits by polling);
# CARTRIDGES="IDLE.NES ..." runs a subset, ROUNDS=N N quiet rounds,
# LOGS=DIR keeps each run's frame lines and marks in DIR.
#
#   bench/window.sh [BUILD] [SECONDS]       (make bench runs it on build/)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-10}
rounds=${ROUNDS:-3}
declare -A images=(
  [IDLE.NES]="$build/roms/IDLE.nes"
  [DEMO.NES]="$build/companion/DEMO.NES"
  [BUSY.NES]="$build/roms/BUSY.nes"
  [BUSYDRAW.NES]="$build/roms/BUSYDRAW.nes"
  [POLLDRAW.NES]="$build/roms/POLLDRAW.nes"
  [WORKTUNE.NES]="$build/roms/WORKTUNE.nes"
)
read -r -a cartridges <<<"${CARTRIDGES:-IDLE.NES DEMO.NES BUSY.NES BUSYDRAW.NES POLLDRAW.NES WORKTUNE.NES}"
for name in "${cartridges[@]}"; do
  [ -n "${images[$name]:-}" ] || { echo "window bench: no such cartridge: $name" >&2; exit 1; }
  [ -e "${images[$name]}" ] || { echo "missing ${images[$name]}: build first (make build)" >&2; exit 1; }
done
for needed in "$build/bin/quazmir" "$build/bin/quazmir-headless"; do
  [ -e "$needed" ] || { echo "missing $needed: build first (make build)" >&2; exit 1; }
done
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "window bench: $tool is missing (scripts/setup.sh)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/quazmir-window-bench.XXXXXX)
pids=()
spinners=()
stop_spinners() {
  for pid in "${spinners[@]}"; do kill "$pid" 2>/dev/null || true; done
  spinners=()
}
cleanup() {
  stop_spinners
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "${LOGS:-}" ]; then
    mkdir -p "$LOGS"
    cp "$work"/*.window "$work"/*.marks "$work"/*.headless "$work"/*.paced "$LOGS"/ 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

source scripts/xvfb.sh
start_xvfb "$work"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-disk}
export SDL_DISKAUDIOFILE=${SDL_DISKAUDIOFILE:-/dev/null}

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
now() { date +%s.%N; }
typed() {
  xdotool type --delay 40 "$1"
  xdotool key --delay 40 Return
}

# One run: window (and, quiet, headless beside it) on cartridge $1; $2 is
# "quiet" or "busy", $3 the round. Leaves $work/$1.$2.$3.* for the report.
run_window() {
  local name=$1 load=$2 round=$3
  local base="$work/$name.$load.$round"
  local drive="$base.drive"
  mkdir -p "$drive"
  QUAZMIR_DRIVE_C="$drive" scripts/install-companion.sh "$build" >/dev/null
  cp "${images[$name]}" "$drive/QUAZMIR/$name"
  QUAZMIR_FRAME_TIMES=1 QUAZMIR_DRIVE_C="$drive" "$build/bin/quazmir" >"$base.window" 2>&1 &
  local app=$!
  pids+=("$app")
  local window
  window=$(timeout 20 xdotool search --sync --name '^QUAZMIR$' | head -n 1) || {
    echo "window bench: no window: $(cat "$base.window")" >&2; exit 1; }
  # With no window manager the keys go where the pointer is.
  xdotool mousemove --window "$window" 320 240
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  sleep 1
  # The first-time set-up shows C:\QUAZMIR already typed: Enter takes it.
  xdotool key Return
  sleep 3
  typed "$name"
  sleep 2
  xdotool key F2  # start with the frame-rate text hidden
  sleep 1
  [ -e "$drive/QUAZMIR/NES-RAM.tmp" ] || {
    echo "window bench: $name did not start: $(cat "$base.window")" >&2; exit 1; }

  local headless="" paced=""
  if [ "$load" = quiet ]; then
    local hdrive="$base.hdrive"
    mkdir -p "$hdrive"
    QUAZMIR_DRIVE_C="$hdrive" scripts/install-companion.sh "$build" >/dev/null
    cp "${images[$name]}" "$hdrive/QUAZMIR/$name"
    printf 'type C:\\QUAZMIR\nkey ENTER\ntype %s\nkey ENTER\nkey F2\naudio %s\npolls 1000000\nstop\n' \
      "$name" "$base.wav" >"$base.script"
    QUAZMIR_FRAME_TIMES=1 QUAZMIR_DRIVE_C="$hdrive" "$build/bin/quazmir-headless" "$base.script" \
      >"$base.headless" 2>&1 &
    headless=$!
    pids+=("$headless")
    local pdrive="$base.pdrive"
    mkdir -p "$pdrive"
    QUAZMIR_DRIVE_C="$pdrive" scripts/install-companion.sh "$build" >/dev/null
    cp "${images[$name]}" "$pdrive/QUAZMIR/$name"
    sed "s|$base.wav|$base.paced.wav|" "$base.script" >"$base.pscript"
    QUAZMIR_FRAME_TIMES=paced QUAZMIR_DRIVE_C="$pdrive" "$build/bin/quazmir-headless" \
      "$base.pscript" >"$base.paced" 2>&1 &
    paced=$!
    pids+=("$paced")
  else
    for _ in $(seq "$(nproc)"); do
      yes >/dev/null &
      spinners+=($!)
    done
  fi
  sleep 1
  local lines ticks started
  lines=$(wc -l <"$base.window"); ticks=$(cpu_ticks "$app"); started=$(now)
  sleep "$seconds"
  echo "$lines $(wc -l <"$base.window") $ticks $(cpu_ticks "$app") $started $(now) $(getconf CLK_TCK)" \
    "$(cut -d ' ' -f 1 /proc/loadavg)" >"$base.marks"
  [ -n "$headless" ] && kill "$headless" "$paced" 2>/dev/null
  stop_spinners
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  [ -n "$headless" ] && { wait "$headless" "$paced" 2>/dev/null || true; }
  return 0
}

for name in "${cartridges[@]}"; do
  for round in $(seq "$rounds"); do
    echo "Window on $name, quiet machine (round $round of $rounds) ..."
    run_window "$name" quiet "$round"
  done
  echo "Window on $name, busy machine ..."
  run_window "$name" busy 1
done

python3 - "$work" "$seconds" "$rounds" "${cartridges[@]}" <<'PYTHON'
import re, statistics, sys
work, seconds, rounds, names = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]
LINE = re.compile(r"quazmir: frame (\d+): ([\d.]+) ms, outside the wait ([-\d.]+) ms, "
                  r"sound gaps (\d+) made (\d+) played")
LATE_MS = 20.0  # a frame longer than this has missed a retrace

def frames(path, first=0, last=None):
    with open(path, errors="replace") as f:
        lines = f.readlines()[first:last]
    return [tuple(float(g) for g in m.groups()) for m in map(LINE.match, lines) if m]

def window(name, load, round):
    base = f"{work}/{name}.{load}.{round}"
    first, last, t0, t1, s0, s1, tick, load = open(f"{base}.marks").read().split()
    shown = frames(f"{base}.window", int(first), int(last))
    wall = float(s1) - float(s0)
    return {
        "rate": len(shown) / wall,
        "wall": wall,
        "late": sum(1 for f in shown if f[1] > LATE_MS),
        "longest": max(f[1] for f in shown),
        "load": float(load),
        "outside": statistics.median(f[2] for f in shown),
        "cpu": (float(t1) - float(t0)) / float(tick) / wall,
        "played": (shown[-1][4] - shown[0][4]) / wall,
    }

def headless(name, round):
    # Its first frames are the title screens' and the start.
    base = f"{work}/{name}.quiet.{round}"
    shown = frames(f"{base}.headless")[30:]
    paced = frames(f"{base}.paced")[30:]
    sound = len(shown) / 60  # seconds of sound made, 1/60 s a frame
    return {"outside": statistics.median(f[2] for f in shown),
            "paced": statistics.median(f[2] for f in paced),
            "made": (shown[-1][3] - shown[0][3]) / sound}

def median_of(runs):
    return {key: statistics.median(run[key] for run in runs) for key in runs[0]}

def late_a_minute(runs):
    return 60 * sum(run["late"] for run in runs) / sum(run["wall"] for run in runs)

print()
if rounds > 1:
    print(f"Quiet figures: the median of {rounds} rounds, each a window run with headless and paced "
          "headless beside it; in brackets each round's window minus headless outside the wait")
print("Frames over 20 ms: a minute, over every quiet round together; longest: of every round")
print(f"| Window, {seconds} s | Frames/s quiet | Over 20 ms a minute, quiet | Longest frame, quiet | "
      "Frames/s every core busy | Over 20 ms a minute, busy | Longest frame, busy | Load quiet | "
      "Load busy | "
      "Outside the wait, window | Headless beside it | Paced headless beside it | Window's core use | "
      "Silent gaps/s, window played | Window played, every core busy | Headless made |")
print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
for name in names:
    quiets = [window(name, "quiet", r) for r in range(1, rounds + 1)]
    alones = [headless(name, r) for r in range(1, rounds + 1)]
    quiet, alone, busy = median_of(quiets), median_of(alones), window(name, "busy", 1)
    extra = ""
    if rounds > 1:
        extra = " (" + ", ".join(f"{q['outside'] - a['outside']:+.2f}" for q, a in zip(quiets, alones)) + ")"
    loads = [q["load"] for q in quiets]
    print(f"| {name} | {quiet['rate']:.2f} | {late_a_minute(quiets):.1f} | "
          f"{max(q['longest'] for q in quiets):.1f} ms | {busy['rate']:.2f} | "
          f"{late_a_minute([busy]):.1f} | {busy['longest']:.1f} ms | "
          f"{min(loads):.1f}-{max(loads):.1f} | {busy['load']:.1f} | {quiet['outside']:.2f} ms{extra} | "
          f"{alone['outside']:.2f} ms | {alone['paced']:.2f} ms | {100 * quiet['cpu']:.0f}% | {quiet['played']:.2f} | "
          f"{busy['played']:.2f} | {alone['made']:.2f} |")
PYTHON
