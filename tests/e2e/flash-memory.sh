#!/usr/bin/env bash
# A Flash saver of three 15-frame movies (a new movie about every second, each with its
# own player) runs for two and a half minutes: the memory of all its processes (PSS,
# the saver and everything below it) grows by at most 60 MiB between 45 s and 150 s,
# and its threads stay few. It ends with status 0 on SIGTERM.
# usage: flash-memory.sh NUVIRA-BUILD MAKE-MOVIE COMPONENT-FOLDER
set -euo pipefail
. "$(dirname "$0")/runtime-lib.sh"
e2e_flash_setup "$1" "$2" "$3"

"$MOVIE" "$WORK/a.swf" --frames 15 --rate 12 --background 0,200,0 --rect 255,255,255 --moving
"$MOVIE" "$WORK/b.swf" --cws --frames 15 --rate 12 --background 230,230,0 --rect 255,0,0 --moving
"$MOVIE" "$WORK/c.swf" --frames 15 --rate 12 --background 0,0,200 --rect 255,255,255
"$BUILD" --flash --quit 5 -o "$WORK/tres" "$WORK/a.swf" "$WORK/b.swf" "$WORK/c.swf" >/dev/null
start_saver "$WORK/tres.scr"
T0=$(date +%s)
shows_within 40 640 20 "0,200,0" || fail "the first movie did not show (corner $SEEN): $(tail -5 "$WORK/saver.err")"

threads() {
  local total=0 p
  for p in $(process_tree "$SAVER_PID"); do
    total=$((total + $(ls /proc/"$p"/task 2>/dev/null | wc -l)))
  done
  echo "$total"
}
# at SECONDS: waits until that many seconds after the start, then prints PSS (KiB):
# the median of five looks a second apart (the heap's collector makes it swing).
at() {
  local looks=()
  while [ $(( $(date +%s) - T0 )) -lt "$1" ]; do
    running || fail "the saver ended by itself: $(tail -5 "$WORK/saver.err")"
    sleep 1
  done
  for _ in 1 2 3 4 5; do
    looks+=("$(tree_kib "$SAVER_PID")")
    sleep 1
  done
  printf '%s\n' "${looks[@]}" | sort -n | sed -n 3p
}
early=$(at 43)
early_threads=$(threads)
echo "around 45 s: PSS $((early / 1024)) MiB, $early_threads threads"
mid=$(at 98)
echo "around 100 s: PSS $((mid / 1024)) MiB, $(threads) threads"
late=$(at 145)
late_threads=$(threads)
echo "around 150 s: PSS $((late / 1024)) MiB, $late_threads threads"
grep -i 'audio\|too many' "$WORK/saver.err" | head -3 || true
[ $((late - early)) -le $((60 * 1024)) ] ||
  fail "the saver's processes grew by $(( (late - early) / 1024 )) MiB between 45 s and 150 s"
pass "memory flat: $((early / 1024)) MiB at 45 s, $((late / 1024)) MiB at 150 s"
[ "$late_threads" -le $((early_threads + 10)) ] ||
  fail "threads grew from $early_threads to $late_threads"
pass "threads stay few ($early_threads, then $late_threads)"
# The show still goes on: another movie than the one seen last comes.
shows_within 10 640 20 "230,230,0" || fail "the movies no longer take turns (corner $SEEN)"
kill -s TERM "$SAVER_PID"
end_status "$SAVER_PID" 10 || fail "SIGTERM did not end the saver"
[ "$STATUS" -eq 0 ] || fail "the saver ended with status $STATUS"
pass "SIGTERM ends it with status 0"
