#!/usr/bin/env bash
# Hosted mode: a small X client of ours stands in for the screensaver daemon's window
# (XSCREENSAVER_WINDOW) and for the settings program's preview pane (--window-id). The
# picture appears inside the host window and nowhere else, input never ends the saver,
# the window's size is followed, SIGTERM ends it within a second with music playing, two
# copies with different packages each show their own, a 320 x 240 pane shows the whole
# picture, and a copy ends with its host window and leaves no extracted files.
# usage: runtime-hosted.sh NUVIRA-BUILD PREVIEW-HOST
set -euo pipefail
. "$(dirname "$0")/runtime-lib.sh"
BUILD="$1"
HOST="$2"
e2e_under_xvfb
e2e_setup

convert -size 1280x1024 xc:'#d02020' "$WORK/red.jpg"
# Blue with a yellow frame: a pane that shows the whole picture shows the frame too.
convert -size 1152x896 xc:'#2040d0' -bordercolor '#f0f000' -border 64 "$WORK/framed.jpg"
sox -n -r 22050 -c 1 "$WORK/tune.wav" synth 30 sine 440 2>/dev/null
"$BUILD" --screen 1280x1024 --quit 4 --delay 2 --effects 1 --music "$WORK/tune.wav" -o "$WORK/red.scr" "$WORK/red.jpg" >/dev/null
"$BUILD" --screen 1280x1024 --quit 4 --delay 2 --effects 1 -o "$WORK/framed.scr" "$WORK/framed.jpg" >/dev/null
swf "$WORK/m.swf" 600 12 200 40 160
"$BUILD" --flash --quit 3 -o "$WORK/movie.scr" "$WORK/m.swf" >/dev/null
forget_flash_component # the movie shows its stage colour

start_host 640x480+100+100
screen_win=$HOST_WIN
SCREEN_HOST=$HOST_PID
XSCREENSAVER_WINDOW=$screen_win start_saver "$WORK/red.scr" --root
RED_PID=$SAVER_PID
shows_within 8 420 340 "208,32,32" || fail "the picture is not inside the daemon's window (got $SEEN; $(cat "$WORK/saver.err"))"
# 1280 x 1024 fitted to 640 x 480: 600 x 480, with black bars of 20 pixels left and right.
shows_within 3 125 340 "208,32,32" || fail "the fitted picture does not reach its left edge (got $SEEN)"
near "$(pixel 110 340)" "0,0,0" 40 || fail "no black bar left of the fitted picture"
for pt in "50 50" "900 700" "420 650" "760 340"; do
  c=$(pixel $pt)
  near "$c" "208,32,32" 60 && fail "the picture spills out of the daemon's window at $pt"
done
[ -z "$(xdotool search --maxdepth 1 --onlyvisible --name '^NUVIRA $' 2>/dev/null)" ] || fail "a top-level window of ours appeared"
pass "the picture plays inside the daemon's window and nowhere else"

# Quit mode 4 ends a full-screen saver on anything; the daemon owns the input here.
xdotool mousemove 400 300 sleep 0.2 mousemove 700 600 click 1 click 3 key a key Escape key alt+F4
sleep 1
running || fail "input ended the hosted saver"
shows_within 3 420 340 "208,32,32" || fail "the picture went away after input (got $SEEN)"
pass "mouse and keys leave it running"

xdotool windowsize "$screen_win" 800 600
# 1280 x 1024 in 800 x 600: 750 x 600 from x = 125 to 875.
shows_within 6 850 650 "208,32,32" || fail "the saver did not follow its window to 800 x 600 (got $SEEN)"
pass "it follows the window's size"

start_host 320x240+900+100
pane_win=$HOST_WIN
PANE_HOST=$HOST_PID
start_saver "$WORK/framed.scr" --root --window-id "$pane_win"
PANE_PID=$SAVER_PID
# 1280 x 1024 in 320 x 240: 300 x 240 from x = 910; the 64-pixel frame becomes 15.
shows_within 8 1060 220 "32,64,208" || fail "the pane does not show its picture (got $SEEN)"
shows_within 5 915 220 "240,240,0" || fail "the pane shows the middle of the picture, not all of it (got $SEEN)"
near "$(pixel 903 220)" "0,0,0" 40 || fail "no black bar beside the pane's picture"
shows_within 3 420 340 "208,32,32" || fail "the first copy lost its picture to the second (got $SEEN)"
pass "two copies with different packages each show their own; the pane shows the whole picture"

[ "$(copy_folders | wc -l)" -eq 2 ] || fail "expected one extraction folder per copy: $(copy_folders)"
flock -n "$EXTRACTED/music.lock" true && fail "no copy holds the music"

start=$(date +%s%N)
SAVER_PID=$RED_PID
kill -TERM "$RED_PID"
ends_within 1 || fail "SIGTERM did not end the saver playing music within a second"
pass "SIGTERM ends it with music playing, after $(( ($(date +%s%N) - start) / 1000000 )) ms"
[ -z "$(copy_folders "$RED_PID")" ] || fail "the ended copy left its files"
running_pane() { kill -0 "$PANE_PID" 2>/dev/null; }
running_pane || fail "ending one copy ended the other"

SAVER_PID=$PANE_PID
kill "$PANE_HOST"
ends_within 3 || fail "the pane's copy did not end with its window"
[ -z "$(copy_folders)" ] || fail "extraction folders left behind: $(copy_folders)"
pass "a copy ends with its host window and removes its files"

start_host 400x300+100+650
movie_win=$HOST_WIN
MOVIE_HOST=$HOST_PID
XSCREENSAVER_WINDOW=$movie_win start_saver "$WORK/movie.scr" --root
shows_within 8 300 800 "200,40,160" || fail "the movie does not play inside the daemon's window (got $SEEN)"
shows_within 3 495 945 "200,40,160" || fail "the movie does not fill the daemon's window (got $SEEN)"
near "$(pixel 300 1000)" "200,40,160" 40 && fail "the movie spills out of the daemon's window"
xdotool key Shift_L key a
sleep 1
running || fail "a key ended a hosted quit-rule-3 movie"
kill -TERM "$SAVER_PID"
ends_within 1 || fail "SIGTERM did not end the hosted movie within a second"
pass "a Flash package plays inside the daemon's window the same way"
kill "$MOVIE_HOST"

set +e
XSCREENSAVER_WINDOW=0x7ffffe "$WORK/red.scr" --root 2>"$WORK/err"; rc=$?
set -e
[ "$rc" -eq 1 ] && grep -q "no window 0x7ffffe" "$WORK/err" || fail "a missing window: rc $rc, $(cat "$WORK/err")"
set +e
"$WORK/red.scr" --window-id nope 2>"$WORK/err"; rc=$?
set -e
[ "$rc" -eq 2 ] && grep -q '"nope" is not a window id' "$WORK/err" || fail "a bad window id: rc $rc, $(cat "$WORK/err")"
pass "a missing or malformed window is reported"
kill "$SCREEN_HOST"
