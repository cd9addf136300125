#!/usr/bin/env bash
# nuvira-idle on an X server without a screensaver daemon (Xvfb): it follows the server's
# own screen saver (MIT-SCREEN-SAVER). The delay is the server's timeout ("xset s N") unless
# --delay sets it; the saver starts full screen when the server's saver comes on, and ends
# with SIGTERM on a key or a pointer move (the saver itself closes only on Alt+F4 here, so
# the watcher must end it); a program that suspends the screen saver (XScreenSaverSuspend,
# as a film player does) holds it off; one copy runs at a time; when the watcher ends, its
# saver ends and the server's settings are back.
# usage: idle-x11.sh NUVIRA-BUILD NUVIRA-IDLE IDLE-HELPER
set -euo pipefail
here="$(dirname "$0")"
. "$here/../e2e/runtime-lib.sh"
. "$here/idle-lib.sh"
BUILD="$1" IDLE="$2" HELPER="$3"
e2e_setup
e2e_under_xvfb
idle_cleanup_on_exit

convert -size 1280x1024 xc:'#d02020' "$WORK/red.jpg"
SAVER_FILE="$WORK/Playa.scr"
"$BUILD" --screen 1280x1024 --quit 5 --delay 30 --effects 1 -o "$SAVER_FILE" "$WORK/red.jpg" >/dev/null
timeout_now() { xset q | sed -n 's/^ *timeout: *\([0-9]*\).*/\1/p'; }

# The server's timeout is the delay when none is given.
xset s 2
start_watcher "$WORK/Playa.scr"
saver_within 10 || fail "no saver after the server's 2 s timeout"
grep -q "after 2 s idle" "$WORK/idle.log" || fail "the delay is not the server's timeout"
shows_within 10 640 512 "208,32,32" || fail "the saver does not show: the screen is $SEEN"
pass "the saver starts after the server's timeout (xset s 2) and shows"
xdotool key shift
saver_gone_within 5 || fail "a key did not end the saver"
pass "a key ends it"
saver_within 10 || fail "no saver after the second idle period"
shows_within 10 640 512 "208,32,32" || fail "the second saver does not show: the screen is $SEEN"
xdotool mousemove_relative 5 5
saver_gone_within 5 || fail "a pointer move did not end the saver"
savers_ended_well 2
pass "idle again starts it again; a pointer move ends it"

# A second copy is refused; --replace takes over (the first ends with status 0, its saver too).
saver_within 10 || fail "no third saver"
shows_within 10 640 512 "208,32,32" || fail "the third saver does not show: the screen is $SEEN"
status=0
"$IDLE" --delay 3 "$WORK/Playa.scr" >"$WORK/second.log" 2>&1 || status=$?
[ "$status" -eq 1 ] && grep -q "already running (pid $WATCHER_PID)" "$WORK/second.log" ||
  fail "a second copy was not refused ($status): $(cat "$WORK/second.log")"
FIRST=$WATCHER_PID
start_watcher --replace --delay 3 "$WORK/Playa.scr"
end_status "$FIRST" 10 || fail "--replace did not end the running copy"
[ "$STATUS" -eq 0 ] || fail "the replaced copy ended with $(how_ended "$STATUS")"
savers_ended_well 3
[ "$(timeout_now)" = 3 ] || fail "--delay 3 did not set the server's timeout: $(timeout_now)"
pass "one copy at a time: a second is refused, --replace takes over and ends the first with its saver"

# The server's saver is still on: the new copy starts a saver at once.
saver_within 10 || fail "the new copy does not start a saver while the server's saver is on"
shows_within 10 640 512 "208,32,32" || fail "the new copy's saver does not show: the screen is $SEEN"

# A film player suspends the screen saver: no saver while it plays, one after.
xdotool mousemove_relative 5 5
saver_gone_within 5 || fail "a pointer move did not end the new copy's saver"
"$HELPER" x11-suspend >"$WORK/helper.out" &
PLAYER=$!
check_started "$PLAYER"
for _ in $(seq 50); do grep -q ready "$WORK/helper.out" && break; sleep 0.1; done
xdotool mousemove_relative -- -5 -5
no_saver_for 8 || fail "a saver started while the screen saver was suspended"
kill "$PLAYER"
expect_exit "$PLAYER" 0 "the film player"
saver_within 8 || fail "no saver once the film player ended"
shows_within 10 640 512 "208,32,32" || fail "the saver after the film does not show: the screen is $SEEN"
pass "XScreenSaverSuspend holds the saver off; after it the saver starts"

# The watcher ends on SIGTERM with status 0, ending its saver and putting the timeout back.
kill "$WATCHER_PID"
expect_exit "$WATCHER_PID" 0 "nuvira-idle"
savers_ended_well 5
[ -z "$(pgrep -f "$WORK/Playa.scr" || true)" ] || fail "the saver outlived the watcher"
[ "$(timeout_now)" = 2 ] || fail "the server's timeout is $(timeout_now), not the 2 s it was before"
pass "the watcher ends with status 0, ends its saver and puts the server's timeout back"
