# Sourced by the benchmark scripts: a private Xvfb whose process they can measure.
# Needs WORK (a scratch folder). start_xvfb WxH sets XVFB_PID and DISPLAY; stop_xvfb ends it.
XVFB_PID=""
start_xvfb() {
  rm -f "$WORK/display"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset -s 0 3>"$WORK/display" 2>"$WORK/xvfb.log" &
  XVFB_PID=$!
  for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -1 "$WORK/display")"
  for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && return; sleep 0.1; done
  echo "cannot reach Xvfb" >&2
  exit 1
}
stop_xvfb() {
  [ -n "$XVFB_PID" ] || return 0
  kill "$XVFB_PID" 2>/dev/null
  local status=0
  wait "$XVFB_PID" 2>/dev/null || status=$?
  [ "$status" -eq 0 ] || echo "the X server ended with status $status" >&2
  XVFB_PID=""
}
