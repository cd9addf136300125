#!/usr/bin/env bash
# SIGTERM on a busy machine: a saver at the priority a screensaver daemon gives it (nice
# 10) against two busy loops per core, with a hundred pictures and music extracted, takes
# longer than a second to end. It still ends by itself with status 0 and leaves no files,
# every time.
# usage: runtime-shutdown.sh NUVIRA-BUILD
set -euo pipefail
. "$(dirname "$0")/runtime-lib.sh"
BUILD="$1"
RUNS=12
e2e_under_xvfb
e2e_setup

pics=()
for i in $(seq 0 98); do
  convert -size 400x300 xc:"rgb($((i * 2)),90,160)" +noise Random "$WORK/p$i.jpg"
  pics+=("$WORK/p$i.jpg")
done
sox -n -r 22050 -c 1 "$WORK/tune.wav" synth 30 sine 440 2>/dev/null
"$BUILD" --screen 1600x1200 --quit 3 --delay 1 --music "$WORK/tune.wav" -o "$WORK/many.scr" "${pics[@]}" >/dev/null

busy_loops $(( 2 * $(nproc) ))
slowest=0
for run in $(seq "$RUNS"); do
  start_saver nice -n 10 "$WORK/many.scr"
  timeout 60 xdotool search --sync --onlyvisible --pid "$SAVER_PID" >/dev/null 2>&1 ||
    fail "run $run: no window ($(cat "$WORK/saver.err"))"
  [ "$(copy_folders "$SAVER_PID" | wc -l)" -eq 1 ] || fail "run $run: no extraction folder"
  sleep "0.$((RANDOM % 10))" # the signal comes at any moment of the show
  start=$(date +%s%N)
  kill -TERM "$SAVER_PID"
  end_status "$SAVER_PID" 60 || fail "run $run: still running a minute after SIGTERM"
  took=$(( ($(date +%s%N) - start) / 1000000 ))
  [ "$took" -gt "$slowest" ] && slowest=$took
  [ "$STATUS" -eq 0 ] || fail "run $run: ended with status $STATUS after $took ms ($(cat "$WORK/saver.err"))"
  [ -z "$(copy_folders "$SAVER_PID")" ] || fail "run $run: its folder stayed: $(copy_folders "$SAVER_PID")"
done
pass "$RUNS SIGTERMs under load: status 0 and no files left each time; slowest end $slowest ms"
