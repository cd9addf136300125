#!/usr/bin/env bash
# The runtime on Wayland (headless sway, Qt's Wayland platform): the pointer is hidden over
# the show; with two outputs both are covered and both go on changing pictures; and each
# quit rule closes on what it closes on X11 and on nothing else: 1 pointer moves (the first
# three ignored, then a move more than 20 pixels right of or below where the pointer
# first was), 2 a click, 3 a key, 4 any of them, 5 only Alt+F4.
# usage: runtime-wayland.sh NUVIRA-BUILD IDLE-HELPER
set -euo pipefail
here="$(dirname "$0")"
. "$here/../e2e/runtime-lib.sh"
. "$here/wayland-lib.sh"
BUILD="$1"
e2e_setup
e2e_more_cleanup() { wayland_cleanup; }
e2e_under_sway || exit "$E2E_SKIP"
HELPER="$USER_HOME/idle-helper"
cp "$2" "$HELPER"
user_file "$HELPER"
[ -e /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so ] ||
  [ -n "$(find /usr/lib -path '*qt6/plugins/platforms/libqwayland-generic.so' 2>/dev/null | head -1)" ] ||
  { echo "SKIP: Qt's Wayland platform (qt6-wayland) is not installed"; exit "$E2E_SKIP"; }

# saver_on FILE: puts the pointer in the middle, starts the saver as the session's user
# there and waits until it covers the output.
saver_on() {
  "${WL[@]}" "$HELPER" wayland-pointer move-to 640 360 1280 720 >/dev/null
  "${WL[@]}" "$1" >"$WORK/saver.out" 2>"$WORK/saver.err" &
  SAVER_PID=$!
  check_started "$SAVER_PID"
  for _ in $(seq 50); do
    "${WL[@]}" swaymsg -t get_tree 2>/dev/null | grep -q '"fullscreen_mode": 1' && break
    sleep 0.1
  done
  sleep 0.5
  running || fail "$1 ended by itself: $(cat "$WORK/saver.err")"
}
# white_in_corner_of_pointer: the share of white pixels around the pointer (640,360).
white_near_pointer() {
  "${WL[@]}" grim -c "$USER_HOME/shot.png"
  convert "$USER_HOME/shot.png" -crop 60x60+620+340 +repage -colorspace gray -threshold 80% -format "%[fx:mean]" info:
}

convert -size 1280x720 xc:'#d02020' "$WORK/red.jpg"
convert -size 1280x720 xc:'#2020d0' "$WORK/blue.jpg"

# The pointer (a virtual one that stays) is drawn over the desktop, and not over the show.
"${WL[@]}" "$HELPER" wayland-pointer move-to 640 360 1280 720 hold >"$WORK/pointer.out" 2>&1 &
POINTER=$!
check_started "$POINTER"
for _ in $(seq 50); do grep -q ready "$WORK/pointer.out" && break; sleep 0.1; done
[ "$(white_near_pointer)" != 0 ] || fail "no pointer drawn over the desktop: the check would prove nothing"
for q in 1 2 3 4 5; do
  "$BUILD" --screen 1280x720 --quit $q --delay 150 --effects 1 -o "$USER_HOME/q$q.scr" "$WORK/red.jpg" >/dev/null
  user_file "$USER_HOME/q$q.scr"
done
saver_on "$USER_HOME/q1.scr"
[ "$(white_near_pointer)" = 0 ] || fail "the pointer shows over the show"
kill "$SAVER_PID"
expect_exit "$SAVER_PID" 0 "the saver"
pass "the pointer is hidden over the show"
kill "$POINTER"
expect_exit "$POINTER" 0 "the virtual pointer"

# A daemon may end a saver while it still connects to the compositor: it ends with status 0.
# The moment Qt loads its Wayland platform (it shows in the process's memory map) is in
# the middle of that; the saver is ended then, and at moments after it.
for wait_ms in 0 50 150 300 600; do
  "${WL[@]}" "$USER_HOME/q5.scr" >"$WORK/saver.out" 2>"$WORK/saver.err" &
  EARLY=$!
  check_started "$EARLY"
  for _ in $(seq 1000); do
    grep -q libqwayland "/proc/$EARLY/maps" 2>/dev/null && break
    sleep 0.002
  done
  grep -q libqwayland "/proc/$EARLY/maps" 2>/dev/null || fail "the saver never loaded Qt's Wayland platform"
  sleep "0.$(printf '%03d' "$wait_ms")"
  kill "$EARLY"
  end_status "$EARLY" 25 || fail "a saver ended $wait_ms ms after its start did not end"
  [ "$STATUS" -eq 0 ] || fail "a saver ended $wait_ms ms after loading the Wayland platform ended with $(how_ended "$STATUS")"
done
pass "a saver ended while it connects to the compositor, or at any moment after, ends with status 0"

# A keyboard stays present, as in a real session: a virtual keyboard that appears with its
# first key loses that key.
"${WL[@]}" wtype -s 3600000 &
PIDS+=($!)   # not ours: it ends on SIGTERM with that signal

# The quit rules. stays WHAT: still running after the input; closes WHAT: ended with 0.
stays() { sleep 0.6; running || fail "quit rule $q: $1 closed it"; }
closes() { ends_within 3 || fail "quit rule $q: $1 did not close it"; }
move() { "${WL[@]}" "$HELPER" wayland-pointer "$@" >/dev/null; }
click() { "${WL[@]}" "$HELPER" wayland-pointer press 1 >/dev/null; }
key() { "${WL[@]}" wtype -k a; }
altf4() { "${WL[@]}" wtype -M alt -k F4 -m alt; }

# Rule 1: the pointer starts at (640,360), where the show appears under it.
q=1; saver_on "$USER_HOME/q1.scr"
click; stays "a click"; key; stays "a key"
move 300 0; move 0 200; move 100 100; stays "one of the first three moves (far right and below)"
move -700 -600; stays "a move left and up"
move 320 320; stays "a move of exactly 20 right and 20 below"
move 1 -25; closes "a move 21 pixels right"
q=2; saver_on "$USER_HOME/q2.scr"
key; stays "a key"; move 300 0; move 0 200; move 100 100; move 50 50; stays "pointer moves"
click; closes "a click"
q=3; saver_on "$USER_HOME/q3.scr"
click; stays "a click"; move 300 0; move 0 200; move 100 100; move 50 50; stays "pointer moves"
key; closes "a key"
q=4
saver_on "$USER_HOME/q4.scr"; key; closes "a key"
saver_on "$USER_HOME/q4.scr"; click; closes "a click"
saver_on "$USER_HOME/q4.scr"; move 0 -100; move -100 0; move 0 -100; move 30 0; move 200 0; closes "pointer moves"
q=5; saver_on "$USER_HOME/q5.scr"
click; stays "a click"; key; stays "a key"; move 300 0; move 0 200; move 100 100; move 50 50; stays "pointer moves"
altf4; closes "Alt+F4"
pass "each quit rule closes on its own input and on nothing else, as on X11"

# Two outputs: both covered, and both go on changing pictures (red, blue, red...).
sway_second_output || fail "sway did not add a second output"
"$BUILD" --screen 1280x720 --quit 5 --delay 2 --effects 1 -o "$USER_HOME/two.scr" "$WORK/red.jpg" "$WORK/blue.jpg" >/dev/null
user_file "$USER_HOME/two.scr"
q=5; saver_on "$USER_HOME/two.scr"
declare -A seen=()
end=$(( $(date +%s) + 20 ))
while [ "$(date +%s)" -lt "$end" ]; do
  "${WL[@]}" grim "$USER_HOME/shot.png"
  for at in "640,360 first" "1792,384 second"; do
    read -r xy name <<<"$at"
    c=$(convert "$USER_HOME/shot.png" -format "%[fx:int(255*p{$xy}.r)],%[fx:int(255*p{$xy}.g)],%[fx:int(255*p{$xy}.b)]" info:)
    near "$c" "208,32,32" && seen[$name-red]=1
    near "$c" "32,32,208" && seen[$name-blue]=1
  done
  [ ${#seen[@]} -eq 4 ] && break
  sleep 0.3
done
cp "$USER_HOME/shot.png" "$WORK/two-outputs.png"   # kept with KEEP_E2E=1
[ ${#seen[@]} -eq 4 ] || fail "in 20 s the outputs showed only: ${!seen[*]}"
pass "both outputs are covered and both change pictures"
kill "$SAVER_PID"
expect_exit "$SAVER_PID" 0 "the two-output saver"
