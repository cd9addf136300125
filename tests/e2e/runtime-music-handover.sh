#!/usr/bin/env bash
# Two copies with music in two daemon windows (two monitors): one holds the music lock and
# plays; when it ends, the other takes the lock and starts the music at once, and keeps
# it when the first copy's window goes.
# usage: runtime-music-handover.sh NUVIRA-BUILD PREVIEW-HOST
set -euo pipefail
. "$(dirname "$0")/runtime-lib.sh"
BUILD="$1"
HOST="$2"
e2e_under_xvfb
e2e_setup

convert -size 640x480 xc:'#20a040' "$WORK/a.jpg"
sox -n -r 22050 -c 1 "$WORK/tune.wav" synth 60 sine 440 2>/dev/null
"$BUILD" --screen 640x480 --quit 4 --delay 2 --music "$WORK/tune.wav" -o "$WORK/music.scr" "$WORK/a.jpg" >/dev/null

# start_copy GEOMETRY: a host window and a copy playing in it; sets COPY_PID.
start_copy() {
  start_host "$1"
  XSCREENSAVER_WINDOW=$HOST_WIN start_saver "$WORK/music.scr" --root
  COPY_PID=$SAVER_PID
}

start_copy 600x480+0+0
first=$COPY_PID
for _ in $(seq 100); do [ "$(lock_holder "$EXTRACTED/music.lock")" = "$first" ] && break; sleep 0.1; done
[ "$(lock_holder "$EXTRACTED/music.lock")" = "$first" ] || fail "the first copy does not hold the music lock"
start_copy 600x480+660+0
second=$COPY_PID
for _ in $(seq 100); do [ "$(copy_folders "$second" | wc -l)" -eq 1 ] && break; sleep 0.1; done
sleep 2 # the second copy is playing its pictures by now
has_open "$first" fscreen0.wav || fail "the holder of the lock does not play the music"
has_open "$second" fscreen0.wav && fail "the second copy plays the music too"
[ "$(lock_holder "$EXTRACTED/music.lock")" = "$first" ] || fail "the lock changed hands by itself"
pass "one copy holds the lock and plays; the other is silent"

start=$(date +%s%N)
kill -TERM "$first"
end_status "$first" 10 || fail "the first copy did not end on SIGTERM"
[ "$STATUS" -eq 0 ] || fail "the first copy ended with status $STATUS"
taken=""
for _ in $(seq 50); do
  if [ "$(lock_holder "$EXTRACTED/music.lock")" = "$second" ] && has_open "$second" fscreen0.wav; then
    taken=$(( ($(date +%s%N) - start) / 1000000 ))
    break
  fi
  sleep 0.05
done
[ -n "$taken" ] || fail "the second copy never took over the music (holder: '$(lock_holder "$EXTRACTED/music.lock")')"
pass "the second copy holds the lock and plays $taken ms after the first was asked to end"

SAVER_PID=$second
sleep 1
running || fail "the second copy ended"
kill -TERM "$second"
end_status "$second" 10 || fail "the second copy did not end on SIGTERM"
[ "$STATUS" -eq 0 ] || fail "the second copy ended with status $STATUS"
[ -z "$(copy_folders)" ] || fail "files left behind: $(copy_folders)"
