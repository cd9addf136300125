#!/usr/bin/env bash
# What a Flash saver costs, in one run on a private 1280x720 Xvfb: from process start to
# the first movie pixel on the screen (5 starts, median), the memory of all its processes
# (peak of the summed PSS and RSS while a moving movie plays; also the peak PSS of the
# saver process itself, of the web engine's renderers and of the rest), and the CPU they
# use while it plays (% of one core; also split between the saver process, the renderers
# and the rest). With a second build folder, also the start-up of a picture saver with
# each build's runtime, as a ratio.
# usage: bench/flash/flash.sh BUILD-DIR [BASELINE-BUILD-DIR]
set -euo pipefail
BUILD_DIR="$(cd "$1" && pwd)"
BASE_DIR="${2:+$(cd "$2" && pwd)}"
. "$(dirname "$0")/../saver-lib.sh"
"$BUILD_DIR/tests/e2e/make-movie" "$WORK/m.swf" --cws --frames 6000 --rate 24 --background 0,0,255 --rect 255,0,0 --moving
"$BUILD_DIR/cli/nuvira-build" --flash --quit 5 -o "$WORK/flash" "$WORK/m.swf" >/dev/null

now() { date +%s%N; }
red_at_centre() {
  import -window root -crop 1x1+640+360 -depth 8 txt:- 2>/dev/null | tail -1 | grep -q '#FF0000'
}
# ticks [PIDS]: the CPU time (user and system, in clock ticks) of the processes, by
# default the saver's whole tree.
ticks() {
  local total=0 p
  for p in ${1-$(process_tree "$PID")}; do
    total=$((total + $(awk '{ print $14 + $15 }' /proc/"$p"/stat 2>/dev/null || echo 0)))
  done
  echo "$total"
}
pss_of() {
  local total=0 p v
  for p in $1; do
    v=$(awk '$1 == "Pss:" { print $2 }' /proc/"$p"/smaps_rollup 2>/dev/null || true)
    total=$((total + ${v:-0}))
  done
  echo "$total"
}
median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

starts=()
for run in 1 2 3 4 5; do
  t0=$(now)
  "$WORK/flash.scr" 2>/dev/null &
  PID=$!
  deadline=$(( $(now) + 60000000000 ))
  until red_at_centre; do
    [ "$(now)" -lt "$deadline" ] || { echo "no movie pixel within 60 s" >&2; exit 1; }
    sleep 0.02
  done
  starts+=($(( ($(now) - t0) / 1000000 )))
  [ "$run" -eq 5 ] || end_saver
done
echo "start to first movie pixel (ms): ${starts[*]}   median $(median "${starts[@]}")"

# The last saver keeps playing: memory over 10 s, then CPU over 10 s.
peak_pss=0; peak_rss=0; peak_saver=0; peak_renderers=0; peak_rest=0
for _ in $(seq 20); do
  pss=$(tree_kib "$PID" Pss); rss=$(tree_kib "$PID" Rss)
  saver=$(pss_of "$PID"); renderers=$(pss_of "$(flash_renderers "$PID")")
  [ "$pss" -gt "$peak_pss" ] && peak_pss=$pss
  [ "$rss" -gt "$peak_rss" ] && peak_rss=$rss
  [ "$saver" -gt "$peak_saver" ] && peak_saver=$saver
  [ "$renderers" -gt "$peak_renderers" ] && peak_renderers=$renderers
  [ $((pss - saver - renderers)) -gt "$peak_rest" ] && peak_rest=$((pss - saver - renderers))
  sleep 0.5
done
echo "memory of all processes ($(process_tree "$PID" | wc -l) of them): peak PSS $((peak_pss / 1024)) MiB, peak RSS sum $((peak_rss / 1024)) MiB;" \
  "peak PSS of the saver process $((peak_saver / 1024)) MiB, its renderers $((peak_renderers / 1024)) MiB, the rest $((peak_rest / 1024)) MiB"
hz=$(getconf CLK_TCK)
renderers=$(flash_renderers "$PID")
c0=$(ticks); s0=$(ticks "$PID"); r0=$(ticks "$renderers"); t0=$(now)
sleep 10
c1=$(ticks); s1=$(ticks "$PID"); r1=$(ticks "$renderers"); t1=$(now)
percent() { echo $(( $1 * 100 * 1000000000 / hz / (t1 - t0) )); }
echo "CPU while the moving movie plays at 1280x720: $(percent $((c1 - c0))) % of one core" \
  "(the saver process $(percent $((s1 - s0))) %, its renderers $(percent $((r1 - r0))) %, the rest $(percent $((c1 - c0 - s1 + s0 - r1 + r0))) %;" \
  "load $(cut -d' ' -f1-3 /proc/loadavg))"
end_saver

[ -n "$BASE_DIR" ] || exit 0
# A picture saver's start-up: window shown and first picture pixel, this build's runtime
# against the baseline's, runs interleaved.
convert -size 1280x720 xc:'#d02020' "$WORK/p.jpg"
"$BUILD_DIR/cli/nuvira-build" --quit 5 --delay 5 --effects 1 --screen 1280x720 -o "$WORK/new" "$WORK/p.jpg" >/dev/null
"$BASE_DIR/cli/nuvira-build" --quit 5 --delay 5 --effects 1 --screen 1280x720 -o "$WORK/old" "$WORK/p.jpg" >/dev/null
picture_start() {
  local t0 pid
  t0=$(now)
  "$1" 2>/dev/null &
  pid=$!
  until import -window root -crop 1x1+640+360 -depth 8 txt:- 2>/dev/null | tail -1 | grep -q '#D02020'; do sleep 0.01; done
  echo $(( ($(now) - t0) / 1000000 ))
  kill "$pid"; wait "$pid" || { echo "the saver ended with status $? (a signal above 128)" >&2; exit 1; }
}
new=(); old=()
for _ in 1 2 3 4 5 6 7; do
  old+=($(picture_start "$WORK/old.scr"))
  new+=($(picture_start "$WORK/new.scr"))
done
mo=$(median "${old[@]}"); mn=$(median "${new[@]}")
echo "picture saver, first picture pixel (ms): baseline ${old[*]} (median $mo), this build ${new[*]} (median $mn), ratio $(awk -v a="$mn" -v b="$mo" 'BEGIN { printf "%.3f", a / b }')"
