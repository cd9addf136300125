#!/usr/bin/env bash
# How the memory of a Flash saver changes over a long show: three 15-frame movies (a
# new movie every two seconds), PSS of the saver and all its processes sampled every
# 30 s (SAMPLE-SECONDS), and the least-squares slope after the first minute, in MiB per
# hour. Meant for a run of hours (8 by default), not for CI.
# Also the sum of their private dirty memory, which does not move as other programs
# using the same libraries come and go (and that of the saver's own process); the
# renderer column is the PSS of the page's
# renderer process alone, pages the number of renderer processes seen so far (a fresh
# page takes a new one).
# usage: bench/flash/memory-slope.sh BUILD-DIR [MINUTES [SAMPLE-SECONDS]]
set -euo pipefail
BUILD_DIR="$(cd "$1" && pwd)"
MINUTES="${2:-480}"
EVERY="${3:-30}"
. "$(dirname "$0")/../saver-lib.sh"
MOVIE="$BUILD_DIR/tests/e2e/make-movie"
"$MOVIE" "$WORK/a.swf" --frames 15 --rate 12 --background 0,200,0 --rect 255,255,255 --moving
"$MOVIE" "$WORK/b.swf" --cws --frames 15 --rate 12 --background 230,230,0 --rect 255,0,0 --moving
"$MOVIE" "$WORK/c.swf" --zws --frames 15 --rate 12 --background 0,0,200 --rect 255,255,255
"$BUILD_DIR/cli/nuvira-build" --flash --quit 5 -o "$WORK/tres" "$WORK/a.swf" "$WORK/b.swf" "$WORK/c.swf" >/dev/null
"$WORK/tres.scr" 2>"$WORK/err" &
PID=$!
start=$(date +%s)
echo "# seconds  PSS-MiB  dirty-MiB  saver-dirty-MiB  threads  renderer-MiB  pages  (load: $(cut -d' ' -f1-3 /proc/loadavg))"
declare -A renderers=()
: >"$WORK/samples"
while [ $(( $(date +%s) - start )) -lt $((MINUTES * 60)) ]; do
  sleep "$EVERY"
  kill -0 "$PID" 2>/dev/null || { echo "the saver ended: $(tail -3 "$WORK/err")" >&2; exit 1; }
  t=$(( $(date +%s) - start ))
  kib=$(tree_kib "$PID")
  threads=0
  for p in $(process_tree "$PID"); do threads=$((threads + $(ls /proc/"$p"/task 2>/dev/null | wc -l))); done
  renderer=0
  for p in $(flash_renderers "$PID"); do
    renderers[$p]=1
    renderer=$((renderer + $(tree_kib "$p")))
  done
  private=$(tree_kib "$PID" Private_Dirty)
  own=$(awk '$1 == "Private_Dirty:" { print $2 }' /proc/"$PID"/smaps_rollup)
  echo "$t $((kib / 1024)) $((private / 1024)) $((own / 1024)) $threads $((renderer / 1024)) ${#renderers[@]}"
  echo "$t $kib $private" >>"$WORK/samples"
done
slope() {
  awk -v f="$1" -v what="$2" '$1 >= 60 { n++; sx += $1; sy += $f; sxx += $1 * $1; sxy += $1 * $f; if (!min || $f < min) min = $f; if ($f > max) max = $f }
     END { slope = (n * sxy - sx * sy) / (n * sxx - sx * sx); printf "%s: slope after the first minute %.1f MiB per hour (%d samples, %d..%d MiB)\n", what, slope * 3600 / 1024, n, min / 1024, max / 1024 }' "$WORK/samples"
}
slope 2 "PSS"
slope 3 "private dirty memory (not shared with other programs, whose PSS share changes as they come and go)"
echo "renderer processes seen: ${#renderers[@]}; renderers ended over budget: $(grep -c 'over its' "$WORK/err" || true); load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
end_saver
