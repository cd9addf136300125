#!/usr/bin/env bash
# "nuvira-build --install" on an X display without xscreensaver (Xvfb): it chooses the idle
# watcher, writes its autostart entry and starts it at once; the saver then starts after
# the X server's timeout and ends on a key; "--uninstall" takes the entry away and stops the
# watcher, which ends its saver cleanly.
# usage: idle-install.sh NUVIRA-BUILD
set -euo pipefail
here="$(dirname "$0")"
. "$here/../e2e/runtime-lib.sh"
. "$here/idle-lib.sh"
BUILD="$1"
e2e_setup
e2e_under_xvfb
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_DATA_HOME="$WORK/home/.local/share"
mkdir -p "$HOME"
LOCK="$XDG_RUNTIME_DIR/nuvira-idle.lock"
# The watcher is started detached: it is stopped here if the test ends before --uninstall.
e2e_more_cleanup() { [ -n "${WATCHER_PID:-}" ] && kill "$WATCHER_PID" 2>/dev/null; }
cp_log() { cp "$WORK/install.out" "$WORK/idle.log" 2>/dev/null || true; }
trap 's=$?; set +e; cp_log; [ $s -eq 0 ] || show_idle_log; (exit $s); e2e_cleanup' EXIT

convert -size 1280x1024 xc:'#d02020' "$WORK/red.jpg"
SAVER_SCR="$WORK/Mi Playa.scr"
"$BUILD" --screen 1280x1024 --quit 5 --delay 30 --effects 1 -o "$SAVER_SCR" "$WORK/red.jpg" >/dev/null
xset s 2
"$BUILD" --install "$SAVER_SCR" >"$WORK/install.out" 2>&1 || fail "--install failed: $(cat "$WORK/install.out")"
ENTRY="$XDG_CONFIG_HOME/autostart/nuvira-idle.desktop"
LINK="$(sed -n 's|^\(.*/nuvira/savers/Mi_Playa-[0-9a-f]*\.scr\): a link to .*|\1|p' "$WORK/install.out")"
[ -n "$LINK" ] && [ "$(readlink "$LINK")" = "$SAVER_SCR" ] || fail "no link to the saver: $(cat "$WORK/install.out")"
grep -q "^$ENTRY: starts at login: .*/nuvira-idle $LINK\$" "$WORK/install.out" || fail "no autostart entry said: $(cat "$WORK/install.out")"
grep -q "^Exec=.*/nuvira-idle $LINK\$" "$ENTRY" || fail "the entry does not run the watcher: $(cat "$ENTRY")"
[ ! -e "$HOME/.xscreensaver" ] || fail "~/.xscreensaver was written although xscreensaver does not run"
for _ in $(seq 50); do [ -s "$LOCK" ] && break; sleep 0.1; done
WATCHER_PID=$(head -1 "$LOCK" 2>/dev/null || true)
[ -n "$WATCHER_PID" ] && kill -0 "$WATCHER_PID" 2>/dev/null || fail "the watcher is not running"
pass "--install writes the autostart entry and starts the watcher"

SAVER_FILE="$LINK"
saver_within 10 || fail "no saver after the server's 2 s timeout"
shows_within 10 640 512 "208,32,32" || fail "the saver does not show: the screen is $SEEN"
xdotool key shift
saver_gone_within 5 || fail "a key did not end the saver"
pass "the installed saver starts after the idle delay and ends on a key"

saver_within 10 || fail "no saver after the second idle period"
shows_within 10 640 512 "208,32,32" || fail "the second saver does not show: the screen is $SEEN"
"$BUILD" --uninstall "$SAVER_SCR" >"$WORK/uninstall.out" 2>&1 || fail "--uninstall failed: $(cat "$WORK/uninstall.out")"
grep -q "^$ENTRY: removed\$" "$WORK/uninstall.out" || fail "--uninstall did not remove the entry: $(cat "$WORK/uninstall.out")"
[ ! -e "$ENTRY" ] && [ ! -L "$LINK" ] || fail "the entry or the link is still there"
for _ in $(seq 100); do kill -0 "$WATCHER_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$WATCHER_PID" 2>/dev/null && fail "--uninstall did not stop the watcher"
cp_log
savers_ended_well 2
pass "--uninstall takes the entry away and stops the watcher, whose saver ends with status 0"
