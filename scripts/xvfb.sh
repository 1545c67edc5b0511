# Sourced by the scripts that need a virtual X server: start_xvfb WORK
# starts Xvfb on the first free display from :90, or from
# $XVFB_DISPLAY_FROM so that runs side by side need not race for one
# (1024x768, so the 640x480 window shows one window pixel per screen pixel,
# or $XVFB_SCREEN),
# exports DISPLAY, appends the server's pid to the caller's pids array, and
# waits until it answers.
start_xvfb() {
  local number=${XVFB_DISPLAY_FROM:-90}
  while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do number=$((number + 1)); done
  export DISPLAY=":$number"
  Xvfb "$DISPLAY" -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp >"$1/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
}
