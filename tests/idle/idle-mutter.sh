#!/usr/bin/env bash
# nuvira-idle under mutter (GNOME's compositor, headless, Wayland only), or under the whole
# gnome-shell built on it, on a private session bus: it watches GNOME's IdleMonitor, starts the saver after the delay (shown full screen
# through Qt's Wayland platform) and ends it when input comes through mutter's
# RemoteDesktop API (a pointer move, a key); while a film holds an idle inhibitor
# (org.gnome.SessionManager.Inhibit, answered by a stand-in for gnome-session, which cannot
# run headless here: mutter itself follows its InhibitedActions) no saver starts; it warns
# when the delay is not shorter than GNOME's idle-delay. Under gnome-shell the saver must
# also cover both its monitors, top bar included (a screenshot through the shell, which
# allows it in its unsafe mode).
# usage: idle-mutter.sh NUVIRA-BUILD NUVIRA-IDLE GNOME-INPUT SESSION-MANAGER [mutter|gnome-shell]
set -euo pipefail
here="$(dirname "$0")"
. "$here/../e2e/runtime-lib.sh"
. "$here/idle-lib.sh"
BUILD="$1" IDLE="$2" INPUT="$3" SESSION_MANAGER="$4" COMPOSITOR="${5:-mutter}"
command -v "$COMPOSITOR" >/dev/null || { echo "SKIP: $COMPOSITOR is not installed"; exit "$E2E_SKIP"; }
e2e_setup
unset DISPLAY QT_QPA_PLATFORM WAYLAND_DISPLAY
export SDL_AUDIODRIVER=dummy GSETTINGS_BACKEND=memory
# A private session bus, and mutter on it.
BUS_DIR="$WORK/bus"
mkdir -p "$BUS_DIR"
dbus-daemon --session --nofork --address="unix:path=$BUS_DIR/socket" --print-address=3 3>"$BUS_DIR/address" \
  >"$WORK/dbus.log" 2>&1 &
BUS_PID=$!
PIDS+=("$BUS_PID")
for _ in $(seq 50); do [ -s "$BUS_DIR/address" ] && break; sleep 0.1; done
export DBUS_SESSION_BUS_ADDRESS="unix:path=$BUS_DIR/socket"
COMPOSITOR_ARGS=(--headless --wayland --no-x11 --wayland-display nuvira-test --virtual-monitor 1280x720)
if [ "$COMPOSITOR" = gnome-shell ]; then
  # The shell asks logind for the session on the system bus: a private one, empty, stands
  # in for it (there is no system bus here; without any bus the shell fails to start).
  dbus-daemon --session --nofork --address="unix:path=$BUS_DIR/system" >"$WORK/system-bus.log" 2>&1 &
  PIDS+=("$!")
  for _ in $(seq 50); do [ -S "$BUS_DIR/system" ] && break; sleep 0.1; done
  export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$BUS_DIR/system"
  COMPOSITOR_ARGS+=(--virtual-monitor 1024x768 --unsafe-mode)
fi
"$SESSION_MANAGER" >"$WORK/session.log" 2>&1 &
SESSION_PID=$!
check_started "$SESSION_PID"
for _ in $(seq 50); do grep -q ready "$WORK/session.log" && break; sleep 0.1; done
"$COMPOSITOR" "${COMPOSITOR_ARGS[@]}" >"$WORK/mutter.log" 2>&1 &
MUTTER_PID=$!
# How the compositor and the bus end is not ours to check (gnome-shell at times crashes on
# its way out), so it does not fail the test, but any end other than status 0 is reported;
# the watcher's and the savers' statuses are checked above.
e2e_more_cleanup() {
  end_foreign "$MUTTER_PID"
  end_foreign "$BUS_PID"
}
idle_cleanup_on_exit
up=no
for _ in $(seq 100); do
  if [ -S "$XDG_RUNTIME_DIR/nuvira-test" ] &&
     gdbus call --session -d org.gnome.Mutter.IdleMonitor -o /org/gnome/Mutter/IdleMonitor/Core \
       -m org.gnome.Mutter.IdleMonitor.GetIdletime >/dev/null 2>&1; then up=yes; break; fi
  kill -0 "$MUTTER_PID" 2>/dev/null || break
  sleep 0.1
done
[ "$up" = yes ] || { echo "SKIP: $COMPOSITOR did not start here: $(tail -3 "$WORK/mutter.log")"; exit "$E2E_SKIP"; }
export WAYLAND_DISPLAY=nuvira-test

shell() { gdbus call --session -d org.gnome.Shell -o /org/gnome/Shell -m org.gnome.Shell.Eval "$1" 2>&1; }
if [ "$COMPOSITOR" = gnome-shell ]; then
  # The shell opens its overview once it has started; a desktop someone walked away from
  # shows windows.
  for _ in $(seq 100); do [ "$(shell 'Main.layoutManager._startingUp')" = "(true, 'false')" ] && break; sleep 0.2; done
  for _ in $(seq 50); do
    [ "$(shell 'Main.overview.hide(); Main.overview.visible')" = "(true, 'false')" ] && break
    sleep 0.2
  done
  [ "$(shell 'Main.overview.visible')" = "(true, 'false')" ] || fail "the shell's overview stays open"
fi
# shell_pixel X Y: the colour at a point of the shell's screen, as "R,G,B".
shell_pixel() {
  rm -f "$WORK/shot.png"
  gdbus call --session -d org.gnome.Shell.Screenshot -o /org/gnome/Shell/Screenshot \
    -m org.gnome.Shell.Screenshot.Screenshot false false "$WORK/shot.png" >/dev/null 2>&1 || { echo none; return; }
  convert "$WORK/shot.png" -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info:
}

convert -size 1280x720 xc:'#d02020' "$WORK/red.jpg"
SAVER_FILE="$WORK/Playa.scr"
"$BUILD" --screen 1280x720 --quit 5 --delay 30 --effects 1 -o "$SAVER_FILE" "$WORK/red.jpg" >/dev/null
# The saver's window is full screen when mutter says its window is.
input() { "$INPUT" "$@" >/dev/null || fail "RemoteDesktop input failed"; }

start_watcher --delay 2 "$SAVER_FILE"
saver_within 10 || fail "no saver after 2 s idle"
grep -q "watching GNOME's IdleMonitor" "$WORK/idle.log" || fail "not watching GNOME's IdleMonitor"
sleep 1.5
kill -0 "$SAVER" 2>/dev/null || fail "the saver ended by itself"
pass "GNOME's IdleMonitor starts the saver after the delay"
if [ "$COMPOSITOR" = gnome-shell ]; then
  for point in "640 360" "4 4" "1276 4" "640 716" "1792 384"; do
    shown=no
    for _ in $(seq 25); do
      SEEN=$(shell_pixel $point)
      [ "$SEEN" != none ] && near "$SEEN" "208,32,32" && { shown=yes; break; }
      sleep 0.2
    done
    [ "$shown" = yes ] || fail "the saver does not cover the shell's screen at $point: $SEEN"
  done
  cp "$WORK/shot.png" "$WORK/saver-over-the-shell.png" # kept with KEEP_E2E=1
  pass "the saver covers both of the shell's monitors, top bar included"
fi
input move 30 20
saver_gone_within 5 || fail "a pointer move did not end the saver"
pass "a pointer move (RemoteDesktop) ends it"
saver_within 10 || fail "no saver after the second idle period"
sleep 1.5
input key 30   # KEY_A
saver_gone_within 5 || fail "a key did not end the saver"
pass "a key (RemoteDesktop) ends it"

# A film inhibits idleness: no saver while it plays; one after.
"$INPUT" inhibit >"$WORK/film.out" 2>&1 &
FILM=$!
check_started "$FILM"
for _ in $(seq 50); do grep -q ready "$WORK/film.out" && break; sleep 0.1; done
grep -q ready "$WORK/film.out" || fail "the film could not inhibit: $(cat "$WORK/film.out")"
input move 5 5
no_saver_for 8 || fail "a saver started while a film held an idle inhibitor"
kill "$FILM"
expect_exit "$FILM" 0 "the film"
saver_within 10 || fail "no saver once the film ended"
sleep 1.5
input move 5 5
saver_gone_within 5 || fail "a pointer move did not end the saver after the film"
pass "an idle inhibitor (org.gnome.SessionManager.Inhibit) holds the saver off; after it the saver starts"

# GNOME's own idle-delay (300 s by default): a delay that is not shorter is warned of.
"$IDLE" --delay 300 "$SAVER_FILE" >"$WORK/late.log" 2>&1 &
LATE=$!
sleep 1
grep -q "already running" "$WORK/late.log" || fail "a second copy was not refused: $(cat "$WORK/late.log")"
expect_exit "$LATE" 1 "a second nuvira-idle"
kill "$WATCHER_PID"
expect_exit "$WATCHER_PID" 0 "nuvira-idle"
start_watcher --delay 300 "$SAVER_FILE"
for _ in $(seq 50); do grep -q "warning: the delay (300 s) is not shorter than GNOME's idle-delay (300 s" "$WORK/idle.log" && break; sleep 0.1; done
grep -q "warning: the delay (300 s) is not shorter than GNOME's idle-delay (300 s" "$WORK/idle.log" ||
  fail "no warning of GNOME's idle-delay"
kill "$WATCHER_PID"
expect_exit "$WATCHER_PID" 0 "nuvira-idle"
savers_ended_well 3
pass "a delay not shorter than GNOME's idle-delay is warned of; the watcher ends with status 0"
