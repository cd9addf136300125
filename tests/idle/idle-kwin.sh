#!/usr/bin/env bash
# nuvira-idle under KWin (KDE's compositor, on its virtual back-end): KWin's idle protocol
# starts the saver after the delay, full screen and active; the user's activity ends it (KWin
# gives ordinary clients no virtual input device, so the activity comes through its idle
# protocol's "the user is active"); a window holding an idle inhibitor (a film) holds it off.
# usage: idle-kwin.sh NUVIRA-BUILD NUVIRA-IDLE IDLE-HELPER
set -euo pipefail
here="$(dirname "$0")"
. "$here/../e2e/runtime-lib.sh"
. "$here/idle-lib.sh"
. "$here/wayland-lib.sh"
BUILD="$1" IDLE="$2"
e2e_setup
e2e_more_cleanup() { wayland_cleanup; }
idle_cleanup_on_exit
e2e_under_kwin || exit "$E2E_SKIP"
wayland_watcher_setup "$3"
activity() { "${WL[@]}" "$HELPER" kde-activity >/dev/null || fail "KWin took no activity"; }
FULL="Playa fullscreen=true 0,0 1280x720"

start_watcher --delay 2 "$SAVER_FILE"
saver_within 10 || fail "no saver after 2 s idle"
grep -q "org_kde_kwin_idle\|ext_idle_notifier_v1" "$WORK/idle.log" || fail "not watching the compositor's idle protocol"
for _ in $(seq 50); do
  SEEN=$(kwin_active_window)
  [ "$SEEN" = "$FULL" ] && break
  sleep 0.2
done
[ "$SEEN" = "$FULL" ] || fail "the saver is not KWin's active full-screen window: $SEEN"
pass "the saver starts after the delay, active and full screen"

activity
saver_gone_within 5 || fail "activity did not end the saver"
pass "the user's activity ends it"

# A film: a window holding an idle inhibitor.
"${WL[@]}" "$HELPER" wayland-inhibit >"$WORK/film.out" 2>&1 &
FILM=$!
check_started "$FILM"
for _ in $(seq 50); do grep -q ready "$WORK/film.out" && break; sleep 0.1; done
grep -q ready "$WORK/film.out" || fail "the film window did not start: $(cat "$WORK/film.out")"
activity
no_saver_for 8 || fail "a saver started while a window held an idle inhibitor"
kill "$FILM"
expect_exit "$FILM" 0 "the film window"
saver_within 10 || fail "no saver once the film ended"
sleep 1
activity
saver_gone_within 5 || fail "activity did not end the saver after the film"
pass "an idle inhibitor holds the saver off; after it the saver starts"

kill "$WATCHER_PID"
expect_exit "$WATCHER_PID" 0 "nuvira-idle"
savers_ended_well 2
[ -z "$(pgrep -f "$SAVER_FILE" || true)" ] || fail "the saver outlived the watcher"
pass "the watcher ends with status 0 and ends its saver"
