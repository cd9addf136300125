#!/usr/bin/env bash
# A screensaver daemon ends its saver with SIGTERM, a terminal with SIGINT or SIGHUP: both
# programs end within a second with status 0 in every mode, music playing or not, a Flash
# movie playing through the real component or not; SIGPIPE never ends them.
# usage: signals.sh NUVIRA-BUILD VUVIVEVID NUVIRA PREVIEW-HOST [FLASH-COMPONENT-FOLDER]
set -euo pipefail
. "$(dirname "$0")/runtime-lib.sh"
BUILD="$1"
RUNTIME="$2"
CREATOR="$3"
HOST="$4"
COMPONENT="${5:-}"
e2e_under_xvfb
e2e_setup
export XDG_CONFIG_HOME="$WORK/config"

convert -size 320x240 xc:'#2060c0' "$WORK/a.jpg"
sox -n -r 22050 -c 1 "$WORK/tune.wav" synth 30 sine 440 2>/dev/null
"$BUILD" --screen 640x480 --quit 3 --delay 2 --music "$WORK/tune.wav" -o "$WORK/music.scr" "$WORK/a.jpg" >/dev/null
swf "$WORK/m.swf" 100 12 0 0 255
"$BUILD" --flash --quit 3 -o "$WORK/movie.scr" "$WORK/m.swf" >/dev/null
if [ -n "$COMPONENT" ]; then
  # The component beside the saver, as an installed system has it.
  mkdir "$WORK/flash"
  "$BUILD" --flash --quit 3 -o "$WORK/flash/movie.scr" "$WORK/m.swf" >/dev/null
  ln -s "$COMPONENT" "$WORK/flash/nuvira-flash"
fi

# up_then SIGNAL DESCRIPTION: waits for the started program's window, sends the signal and
# checks that the program ends within a second.
up_then() {
  timeout 20 xdotool search --sync --onlyvisible --pid "$SAVER_PID" >/dev/null 2>&1 ||
    fail "$2: no window ($(cat "$WORK/saver.err"))"
  sleep 0.5 # the music (or the movie) is playing by now
  running || fail "$2: ended by itself"
  local start=$(date +%s%N)
  kill -s "$1" "$SAVER_PID"
  ends_within 1 || fail "$2: still running a second after SIG$1"
  pass "$2 ends on SIG$1 within $(( ($(date +%s%N) - start) / 1000000 )) ms"
}

for sig in TERM INT HUP; do
  start_saver "$WORK/music.scr"
  up_then "$sig" "a picture saver with music"
done

start_saver "$WORK/music.scr"
timeout 20 xdotool search --sync --onlyvisible --pid "$SAVER_PID" >/dev/null 2>&1 || fail "no saver window"
kill -s PIPE "$SAVER_PID"
sleep 0.5
running || fail "SIGPIPE ended the saver"
pass "SIGPIPE leaves the saver running"
kill -s TERM "$SAVER_PID"
ends_within 1 || fail "the saver did not end after SIGPIPE then SIGTERM"

# No component: none beside the saver, and none that nuvira-build recorded for the user.
forget_flash_component
start_saver "$WORK/movie.scr"
up_then TERM "a Flash saver without the component"

if [ -n "$COMPONENT" ]; then
  # The web engine takes a moment to start; the signal comes once the movie plays.
  for sig in TERM INT HUP; do
    start_saver "$WORK/flash/movie.scr"
    timeout 20 xdotool search --sync --onlyvisible --pid "$SAVER_PID" >/dev/null 2>&1 || fail "no Flash saver window"
    shows_within 30 640 512 "0,0,255" || fail "the movie does not play (got $SEEN): $(tail -5 "$WORK/saver.err")"
    grep -q libnuvira-flash "/proc/$SAVER_PID/maps" || fail "the saver did not load the Flash component"
    up_then "$sig" "a Flash saver playing through the component"
  done
fi

start_saver "$RUNTIME" /c
up_then TERM "the configure message"

start_host
start_saver "$RUNTIME" /p "$HOST_ID"
sleep 2
running || fail "the preview ended by itself: $(cat "$WORK/saver.err")"
kill -s TERM "$SAVER_PID"
ends_within 1 || fail "the preview did not end on SIGTERM"
pass "the preview ends on SIGTERM"

for sig in TERM HUP; do
  start_saver "$CREATOR"
  up_then "$sig" "the creator"
done
