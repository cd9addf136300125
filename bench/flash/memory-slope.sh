#!/usr/bin/env bash
# How the memory of a Flash saver changes over a long show: three 15-frame movies (a
# new movie every two seconds), PSS of the saver and all its processes sampled every
# 30 s, and the least-squares slope after the first minute, in MiB per hour. Meant for
# a run of hours (8 by default), not for CI.
# usage: bench/flash/memory-slope.sh BUILD-DIR [MINUTES]
set -euo pipefail
BUILD_DIR="$(cd "$1" && pwd)"
MINUTES="${2:-480}"
if [ -z "${NUVIRA_FLASH_XVFB:-}" ]; then
  export NUVIRA_FLASH_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp -noreset" bash "$0" "$@"
fi
unset QT_QPA_PLATFORM
export SDL_AUDIODRIVER=dummy
[ "$(id -u)" -ne 0 ] || export NUVIRA_FLASH_AS_ROOT=1
# process_tree, tree_kib
. "$(dirname "$0")/../../tests/e2e/runtime-lib.sh"
WORK="$(mktemp -d)"
PID=""
trap '[ -n "$PID" ] && kill "$PID" 2>/dev/null; rm -rf "$WORK"' EXIT
export XDG_RUNTIME_DIR="$WORK/run"
mkdir -p "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
ln -s "$BUILD_DIR/flash/nuvira-flash" "$WORK/nuvira-flash"
MOVIE="$BUILD_DIR/tests/e2e/make-movie"
"$MOVIE" "$WORK/a.swf" --frames 15 --rate 12 --background 0,200,0 --rect 255,255,255 --moving
"$MOVIE" "$WORK/b.swf" --cws --frames 15 --rate 12 --background 230,230,0 --rect 255,0,0 --moving
"$MOVIE" "$WORK/c.swf" --zws --frames 15 --rate 12 --background 0,0,200 --rect 255,255,255
"$BUILD_DIR/cli/nuvira-build" --flash --quit 5 -o "$WORK/tres" "$WORK/a.swf" "$WORK/b.swf" "$WORK/c.swf" >/dev/null
"$WORK/tres.scr" 2>"$WORK/err" &
PID=$!
start=$(date +%s)
echo "# seconds  PSS-MiB  threads  (load: $(cut -d' ' -f1-3 /proc/loadavg))"
: >"$WORK/samples"
while [ $(( $(date +%s) - start )) -lt $((MINUTES * 60)) ]; do
  sleep 30
  kill -0 "$PID" 2>/dev/null || { echo "the saver ended: $(tail -3 "$WORK/err")" >&2; exit 1; }
  t=$(( $(date +%s) - start ))
  kib=$(tree_kib "$PID")
  threads=0
  for p in $(process_tree "$PID"); do threads=$((threads + $(ls /proc/"$p"/task 2>/dev/null | wc -l))); done
  echo "$t $((kib / 1024)) $threads"
  echo "$t $kib" >>"$WORK/samples"
done
awk '$1 >= 60 { n++; sx += $1; sy += $2; sxx += $1 * $1; sxy += $1 * $2; if (!min || $2 < min) min = $2; if ($2 > max) max = $2 }
     END { slope = (n * sxy - sx * sy) / (n * sxx - sx * sx); printf "slope after the first minute: %.1f MiB per hour (%d samples, PSS %d..%d MiB)\n", slope * 3600 / 1024, n, min / 1024, max / 1024 }' "$WORK/samples"
echo "renderers ended over budget: $(grep -c 'over its' "$WORK/err" || true); load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
kill "$PID"; wait "$PID" || { echo "the saver did not end with status 0" >&2; exit 1; }
PID=""
