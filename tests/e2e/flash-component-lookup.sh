#!/usr/bin/env bash
# A Flash saver built by the nuvira-build of this build tree and stored elsewhere (copied
# to a home folder, nothing beside it) plays its movie through the component that
# nuvira-build recorded for the user; with that record stale (its folder gone) and no
# component installed, the saver shows only the stage colour. Both end with status 0.
# usage: flash-component-lookup.sh NUVIRA-BUILD MAKE-MOVIE
set -euo pipefail
. "$(dirname "$0")/runtime-lib.sh"
e2e_under_xvfb
BUILD="$1"
MOVIE="$2"
e2e_setup
record="$XDG_DATA_HOME/nuvira/flash-component.ini"

mkdir -p "$WORK/src" "$WORK/home"
"$MOVIE" "$WORK/src/peli.swf" --frames 600 --rate 12 --background 0,0,255 --rect 255,0,0
"$BUILD" --flash --quit 3 -o "$WORK/src/peli" "$WORK/src/peli.swf" >/dev/null
grep -q '^files=.*/nuvira-flash$' "$record" || fail "nuvira-build recorded no component: $(cat "$record" 2>&1)"
pass "nuvira-build records its component: $(grep '^files=' "$record")"
cp "$WORK/src/peli.scr" "$WORK/home/"

start_saver "$WORK/home/peli.scr"
shows_within 60 640 512 "255,0,0" || fail "the copied saver does not play its movie (centre is $SEEN): $(tail -5 "$WORK/saver.err")"
pass "the saver copied to the home folder plays the movie's red rectangle"
kill -TERM "$SAVER_PID"
ends_within 10 || fail "the saver did not end on SIGTERM"

if ls /usr/share/nuvira/flash/player.html /usr/local/share/nuvira/flash/player.html >/dev/null 2>&1; then
  echo "a component is installed on this machine: the run without one is left out"
  exit 0
fi
mkdir "$WORK/gone"
printf '[General]\nplugin=%s\nfiles=%s\n' "$WORK/gone" "$WORK/gone" >"$record"
start_saver "$WORK/home/peli.scr"
shows_within 20 640 512 "0,0,255" || fail "without a component the stage colour does not show (centre is $SEEN)"
sleep 3
c=$(pixel 640 512)
near "$c" "0,0,255" || fail "a stale record still found a component (centre is $c)"
pass "a stale record is ignored: the stage colour only"
xdotool key Shift_L
ends_within 10 || fail "the saver did not end on a key"
