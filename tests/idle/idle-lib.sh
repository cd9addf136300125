# Shared pieces of the idle watcher's end-to-end runs. Source it after runtime-lib.sh; the
# caller sets IDLE (nuvira-idle).

# start_watcher ARGS...: starts nuvira-idle in the background (its messages in
# $WORK/idle.log), sets WATCHER_PID; it must end with status 0 at the end of the test.
start_watcher() {
  "$IDLE" "$@" >>"$WORK/idle.log" 2>&1 &
  WATCHER_PID=$!
  check_started "$WATCHER_PID"
}

# The saver the watcher runs (its child running SAVER_FILE), or nothing.
saver_of_watcher() { pgrep -P "$WATCHER_PID" -f "$SAVER_FILE" 2>/dev/null | head -1; }

# saver_within SECONDS: true when the watcher runs a saver within that time (sets SAVER).
saver_within() {
  local end=$(( $(date +%s%N) + $1 * 1000000000 ))
  while :; do
    SAVER=$(saver_of_watcher)
    [ -n "$SAVER" ] && return 0
    [ "$(date +%s%N)" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# no_saver_within SECONDS: true when the watcher runs no saver for that whole time.
no_saver_for() { ! saver_within "$1"; }

# saver_gone_within SECONDS: true when the watcher's saver has ended within that time.
saver_gone_within() {
  local end=$(( $(date +%s%N) + $1 * 1000000000 ))
  while [ -n "$(saver_of_watcher)" ]; do
    [ "$(date +%s%N)" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# Every saver the watcher ran ended with status 0 (the watcher logs how each ended), and
# there were N of them.
savers_ended_well() {
  local n="$1" ended bad
  ended=$(grep -c "the saver ended with status 0" "$WORK/idle.log" || true)
  bad=$(grep -E "the saver (ended with status [1-9]|was killed)|did not end on SIGTERM" "$WORK/idle.log" || true)
  [ -z "$bad" ] || fail "a saver ended badly: $bad"
  [ "$ended" -eq "$n" ] || fail "$ended savers ended with status 0, expected $n"
}

show_idle_log() { [ -f "$WORK/idle.log" ] && sed 's/^/  log: /' "$WORK/idle.log" >&2; }

# idle_cleanup_on_exit: on failure, the watcher's log is shown before the usual clean-up.
# (errexit is off in the trap, so that handing the status on to e2e_cleanup does not end it.)
idle_cleanup_on_exit() { trap 's=$?; set +e; [ $s -eq 0 ] || show_idle_log; (exit $s); e2e_cleanup' EXIT; }

# wayland_watcher_setup IDLE-HELPER: for a run under a compositor of wayland-lib.sh: the test
# helper ($HELPER) and a red saver ($SAVER_FILE, built with $BUILD) in the session user's
# home, and start_watcher running nuvira-idle as that user in the session.
wayland_watcher_setup() {
  HELPER="$USER_HOME/idle-helper"
  cp "$1" "$HELPER"
  user_file "$HELPER"
  convert -size 1280x720 xc:'#d02020' "$WORK/red.jpg"
  SAVER_FILE="$USER_HOME/Playa.scr"
  "$BUILD" --screen 1280x720 --quit 5 --delay 30 --effects 1 -o "$SAVER_FILE" "$WORK/red.jpg" >/dev/null
  user_file "$SAVER_FILE"
  IDLE=("${WL[@]}" "$IDLE")
  start_watcher() {
    "${IDLE[@]}" "$@" >>"$WORK/idle.log" 2>&1 &
    WATCHER_PID=$!
    check_started "$WATCHER_PID"
  }
}
