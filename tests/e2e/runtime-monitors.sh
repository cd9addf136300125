#!/usr/bin/env bash
# Show mode covers every monitor: on a two-monitor X server (Xorg with the dummy driver:
# 1280x1024 and 1024x768 side by side) each monitor shows the same picture centred on
# itself, a click on either ends it, a monitor that goes away and comes back is covered
# again, and a Flash movie plays on the primary monitor while the other stays black.
# usage: runtime-monitors.sh NUVIRA-BUILD
set -euo pipefail
. "$(dirname "$0")/runtime-lib.sh"
BUILD="$1"
e2e_setup
if ! e2e_under_xorg_dummy; then
  echo "SKIP: no two-monitor X server here (see above)"
  exit "$E2E_SKIP"
fi

# Red with a green square in the middle: where the square is shows where it is centred.
convert -size 1280x1024 xc:'#d02020' -fill '#20d020' -draw 'rectangle 600,472 680,552' "$WORK/centre.jpg"
"$BUILD" --screen 1280x1024 --quit 2 --delay 2 --effects 1 -o "$WORK/two.scr" "$WORK/centre.jpg" >/dev/null
swf "$WORK/m.swf" 600 12 200 40 160
"$BUILD" --flash --quit 3 -o "$WORK/movie.scr" "$WORK/m.swf" >/dev/null
forget_flash_component # the movie shows its stage colour

start_saver "$WORK/two.scr"
shows_within 8 640 512 "32,208,32" || fail "the primary monitor does not show the picture centred (got $SEEN)"
shows_within 3 1792 384 "32,208,32" || fail "the second monitor does not show the picture centred on it (got $SEEN)"
shows_within 3 1290 10 "208,32,32" || fail "the second monitor is not covered (got $SEEN)"
shows_within 3 10 1010 "208,32,32" || fail "the primary monitor is not covered (got $SEEN)"
[ "$(xdotool search --onlyvisible --name '^NUVIRA $' | wc -l)" -eq 2 ] || fail "expected one window per monitor"
pass "one window per monitor, the picture centred on each"

xdotool mousemove 1700 600 click 1
ends_within 2 || fail "a click on the second monitor did not end a quit-rule-2 saver"
pass "a click on the second monitor ends it"

start_saver "$WORK/two.scr"
shows_within 8 1792 384 "32,208,32" || fail "no picture on the second monitor (got $SEEN)"
xrandr --output DUMMY1 --off
sleep 2
running || fail "the saver ended when a monitor went away"
xrandr --output DUMMY1 --mode 1024x768 --right-of DUMMY0
shows_within 10 1792 384 "32,208,32" || fail "the monitor that came back is not covered again (got $SEEN)"
shows_within 5 640 512 "32,208,32" || fail "the primary monitor lost its picture (got $SEEN)"
pass "a monitor that goes away and comes back is covered again"
xdotool mousemove 300 300 click 1
ends_within 2 || fail "a click on the primary monitor did not end it"

start_saver "$WORK/movie.scr"
shows_within 8 640 512 "200,40,160" || fail "the movie is not on the primary monitor (got $SEEN)"
near "$(pixel 1792 384)" "0,0,0" 30 || fail "the second monitor is not black during a movie"
pass "a Flash movie plays on the primary monitor, the other stays black"
xdotool mousemove 1700 300 key Shift_L
ends_within 2 || fail "a key with the pointer on the second monitor did not end a quit-rule-3 saver"
pass "a key ends it"
