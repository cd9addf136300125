#!/usr/bin/env bash
# nuvira-idle under sway (headless, wlroots): the compositor's idle protocol starts the
# saver after the delay, on both outputs; a key (wtype) and a pointer move (a virtual
# pointer) end it; a window holding an idle inhibitor (a film) holds it off.
# usage: idle-sway.sh NUVIRA-BUILD NUVIRA-IDLE IDLE-HELPER
set -euo pipefail
here="$(dirname "$0")"
. "$here/../e2e/runtime-lib.sh"
. "$here/idle-lib.sh"
. "$here/wayland-lib.sh"
BUILD="$1" IDLE="$2"
e2e_setup
e2e_more_cleanup() { wayland_cleanup; }
idle_cleanup_on_exit
e2e_under_sway || exit "$E2E_SKIP"
sway_second_output || fail "sway did not add a second output"
wayland_watcher_setup "$3"

start_watcher --delay 2 "$SAVER_FILE"
saver_within 10 || fail "no saver after 2 s idle"
grep -q "org_kde_kwin_idle\|ext_idle_notifier_v1" "$WORK/idle.log" || fail "not watching the compositor's idle protocol"
wl_shows_within 15 640 360 "208,32,32" || fail "the first output does not show the saver: $SEEN"
wl_shows_within 5 1792 384 "208,32,32" || fail "the second output does not show the saver: $SEEN"
cp "$WORK/shot.png" "$WORK/both-outputs.png" # kept with KEEP_E2E=1
pass "the saver starts after the delay and covers both outputs"

"${WL[@]}" wtype -k shift_l
saver_gone_within 5 || fail "a key did not end the saver"
pass "a key ends it"
saver_within 10 || fail "no saver after the second idle period"
wl_shows_within 15 640 360 "208,32,32" || fail "the second saver does not show: $SEEN"
"${WL[@]}" "$HELPER" wayland-pointer 40 30 >/dev/null
saver_gone_within 5 || fail "a pointer move did not end the saver"
pass "a pointer move ends it"

# A film: a window holding an idle inhibitor.
"${WL[@]}" "$HELPER" wayland-inhibit >"$WORK/film.out" 2>&1 &
FILM=$!
check_started "$FILM"
for _ in $(seq 50); do grep -q ready "$WORK/film.out" && break; sleep 0.1; done
grep -q ready "$WORK/film.out" || fail "the film window did not start: $(cat "$WORK/film.out")"
"${WL[@]}" "$HELPER" wayland-pointer 5 5 >/dev/null
no_saver_for 8 || fail "a saver started while a window held an idle inhibitor"
kill "$FILM"
expect_exit "$FILM" 0 "the film window"
saver_within 10 || fail "no saver once the film ended"
wl_shows_within 15 640 360 "208,32,32" || fail "the saver after the film does not show: $SEEN"
pass "an idle inhibitor holds the saver off; after it the saver starts"

kill "$WATCHER_PID"
expect_exit "$WATCHER_PID" 0 "nuvira-idle"
savers_ended_well 3
[ -z "$(pgrep -f "$SAVER_FILE" || true)" ] || fail "the saver outlived the watcher"
pass "the watcher ends with status 0 and ends its saver"
