#!/usr/bin/env bash
# Every process that loaded the Flash component ends with status 0 within a few seconds,
# however it is asked to end: a key (quit rule 3), a click (quit rule 2), SIGTERM,
# SIGINT, SIGHUP, and the destruction of the window that holds it (a daemon's window, a
# settings pane). Each time the movie played first (its red rectangle on the blue
# stage): the component was loaded and its web engine running. Qt's advice about OpenGL
# contexts shared from start-up never reaches standard error.
# usage: flash-exit.sh NUVIRA-BUILD MAKE-MOVIE COMPONENT-FOLDER PREVIEW-HOST
set -euo pipefail
. "$(dirname "$0")/runtime-lib.sh"
e2e_flash_setup "$1" "$2" "$3"
HOST="$4"

"$MOVIE" "$WORK/peli.swf" --cws --frames 600 --rate 12 --background 0,0,255 --rect 255,0,0
"$BUILD" --flash --quit 3 -o "$WORK/tecla" "$WORK/peli.swf" >/dev/null
"$BUILD" --flash --quit 2 -o "$WORK/clic" "$WORK/peli.swf" >/dev/null

# plays X Y WHAT: the movie's red rectangle shows at the point.
plays() {
  shows_within 40 "$1" "$2" "255,0,0" ||
    fail "$3: the movie does not play (at $1,$2: $SEEN): $(tail -5 "$WORK/saver.err")"
  running || fail "$3: ended by itself"
  START=$(date +%s%N)
}

# ends_cleanly WHAT: the saver ends within 5 seconds (counted from START) with status 0
# and without Qt's OpenGL advice.
ends_cleanly() {
  end_status "$SAVER_PID" 5 || fail "$1: still running 5 s later"
  [ "$STATUS" -eq 0 ] || fail "$1: ended with status $STATUS: $(grep -v '^  \*' "$WORK/saver.err" | tail -5)"
  if grep -q 'AA_ShareOpenGLContexts' "$WORK/saver.err"; then
    fail "$1: $(grep 'AA_ShareOpenGLContexts' "$WORK/saver.err")"
  fi
  pass "$1: status 0 after $(( ($(date +%s%N) - START) / 1000000 )) ms"
}

# The pointer rests in a corner beforehand: only the action of each case may end the show.
xdotool mousemove 1279 1023

start_saver "$WORK/tecla.scr"
plays 640 512 "a key"
xdotool key Shift_L
ends_cleanly "a key"

start_saver "$WORK/clic.scr"
plays 640 512 "a click"
xdotool click 1
ends_cleanly "a click"

for sig in TERM INT HUP; do
  start_saver "$WORK/tecla.scr"
  plays 640 512 "SIG$sig"
  kill -s "$sig" "$SAVER_PID"
  ends_cleanly "SIG$sig"
done

# hosted HOW GEOMETRY X Y: a stand-in window holds the saver (HOW: "daemon" through
# XSCREENSAVER_WINDOW, "pane" through --window-id); the movie plays at X,Y inside it,
# then the window's program is ended, which destroys the window.
hosted() {
  start_host "$2"
  local host_pid=$HOST_PID win=$HOST_WIN
  if [ "$1" = daemon ]; then
    XSCREENSAVER_WINDOW="$win" start_saver "$WORK/tecla.scr" --root
  else
    start_saver "$WORK/tecla.scr" --root --window-id "$win"
  fi
  plays "$3" "$4" "the $1's window destroyed"
  kill -s TERM "$host_pid"
  end_status "$host_pid" 5 || fail "$1: the host window's program outlived SIGTERM"
  [ "$STATUS" -eq 143 ] || fail "$1: the host window's program ended with status $STATUS, not by SIGTERM"
  ends_cleanly "the $1's window destroyed"
}
hosted daemon 400x300+100+100 300 250
hosted pane 320x240+700+100 860 220
