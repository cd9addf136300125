#!/usr/bin/env bash
# A saver used the way a night uses it: started and ended many times, then left playing
# for a long while. Not for CI.
#
# Restarts: the saver is started, left to play for a random 0.3 to 3 s, and ended in turn
# by SIGTERM, SIGINT, SIGHUP, a key and a click. Each end must come with status 0 within
# 25 s, leave no process of its tree behind (10 s after) and no extraction folder. A
# signal that reaches the process while it is still being loaded, before it catches any
# (its /proc status says so at the moment of sending), kills it the default way: those
# are counted apart.
# Long run: the saver plays for MINUTES; the PSS, private dirty memory, threads and open
# files of all its processes are sampled every 30 s, and the least-squares slopes after the
# first minute are printed in MiB per hour. PSS moves when other programs using the same
# libraries come and go; private dirty memory does not. It must still end with status 0 on SIGTERM.
#
# KIND is "pictures" (three 1280x720 pictures, a new one every second, every effect, WAV
# music) or "flash" (three 15-frame movies; the component is taken from the build).
# usage: bench/runtime/soak.sh BUILD-DIR [KIND [RESTARTS [MINUTES]]]   (pictures 1000 60)
set -euo pipefail
BUILD_DIR="$(cd "$1" && pwd)"
KIND="${2:-pictures}"
RESTARTS="${3:-1000}"
MINUTES="${4:-60}"
case "$KIND" in pictures | flash) ;; *) echo "KIND is pictures or flash, not $KIND" >&2; exit 2 ;; esac
# WORK, PID, Xvfb, the Flash component beside the savers; process_tree, tree_kib
. "$(dirname "$0")/../saver-lib.sh"

if [ "$KIND" = flash ]; then
  MOVIE="$BUILD_DIR/tests/e2e/make-movie"
  "$MOVIE" "$WORK/a.swf" --frames 15 --rate 12 --background 0,200,0 --rect 255,255,255 --moving
  "$MOVIE" "$WORK/b.swf" --cws --frames 15 --rate 12 --background 230,230,0 --rect 255,0,0 --moving
  "$MOVIE" "$WORK/c.swf" --zws --frames 15 --rate 12 --background 0,0,200 --rect 255,255,255
  "$BUILD_DIR/cli/nuvira-build" --flash --quit 4 -o "$WORK/saver" "$WORK/a.swf" "$WORK/b.swf" "$WORK/c.swf" >/dev/null
else
  for c in '#c03020' '#2060c0' '#30a040'; do
    convert -size 1280x720 "gradient:$c-#f0e0a0" -attenuate 0.3 +noise Gaussian "$WORK/p${c#\#}.jpg"
  done
  sox -n -r 22050 -c 2 "$WORK/tune.wav" synth 3 sine 440 vol 0.2
  "$BUILD_DIR/cli/nuvira-build" --quit 4 --delay 1 --effects all --screen 1280x720 \
    --music "$WORK/tune.wav" -o "$WORK/saver" "$WORK"/p*.jpg >/dev/null
fi
SAVER="$WORK/saver.scr"

# left_behind: extraction folders of copies, one per line.
left_behind() { find "$XDG_RUNTIME_DIR/nuvira" -mindepth 1 -maxdepth 1 -type d -name 'copy-*' 2>/dev/null; }

# end_checked HOW: ends the running saver that way; sets WHY to what went wrong, or to
# nothing when it ended well. Not in a subshell: only this shell can wait for the saver.
end_checked() {
  local tree status=0 p
  WHY=""
  tree=$(process_tree "$PID")
  CAUGHT=1
  # A key or click reaches the saver only once its window shows: it waits for that.
  case "$1" in key | click)
    for _ in $(seq 100); do
      [ -n "$(xdotool search --onlyvisible --pid "$PID" 2>/dev/null)" ] && break
      sleep 0.1
    done
    ;;
  esac
  case "$1" in
    key) xdotool key Shift_L ;;
    click) xdotool click 1 ;;
    *)
      # Whether the program catches the signal yet: one sent while the process is still
      # being loaded, before its first line runs, ends it the default way.
      local mask number
      mask=$(awk '$1 == "SigCgt:" { print $2 }' /proc/"$PID"/status 2>/dev/null || echo 0)
      number=$(kill -l "$1")
      CAUGHT=$(((0x${mask:-0} >> (number - 1)) & 1))
      kill -s "$1" "$PID"
      ;;
  esac
  for _ in $(seq 250); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$PID" 2>/dev/null; then
    WHY="still running 25 s after $1"
    kill -s KILL $tree 2>/dev/null || true
    wait "$PID" 2>/dev/null || WHY+=" (killed then: status $?)"
    PID=""
    return
  fi
  wait "$PID" || status=$?
  PID=""
  if [ "$status" -ne 0 ] && [ "$CAUGHT" -eq 0 ] && [ "$status" -eq $((128 + $(kill -l "$1"))) ]; then
    EARLY=$((EARLY + 1)) # killed before it could catch anything: counted apart
  elif [ "$status" -ne 0 ]; then
    WHY="status $status after $1: $(tail -2 "$WORK/err" | tr '\n' ' ')"
  fi
  # The web engine's helper processes notice the end of theirs on their own, within
  # about 2 s: 10 s are allowed.
  for _ in $(seq 100); do
    local alive=""
    for p in $tree; do kill -0 "$p" 2>/dev/null && alive+=" $p"; done
    [ -z "$alive" ] && break
    sleep 0.1
  done
  for p in $alive; do
    WHY+=" process $p ($(cat /proc/"$p"/comm 2>/dev/null)) outlived $1 by 10 s;"
  done
  [ -z "$(left_behind)" ] || WHY+=" folder left after $1: $(left_behind | head -1)"
  return 0
}

echo "# $KIND saver; load at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
ways=(TERM INT HUP key click)
declare -A ended failed
failures=0 EARLY=0
started=$(date +%s)
for i in $(seq "$RESTARTS"); do
  how=${ways[$((i % ${#ways[@]}))]}
  "$SAVER" 2>"$WORK/err" &
  PID=$!
  sleep "$(printf '%d.%d' $((RANDOM % 3)) $((3 + RANDOM % 7)))"
  if ! kill -0 "$PID" 2>/dev/null; then
    status=0
    wait "$PID" || status=$?
    PID=""
    echo "restart $i: the saver ended by itself with status $status: $(tail -2 "$WORK/err" | tr '\n' ' ')"
    failures=$((failures + 1))
    continue
  fi
  end_checked "$how"
  ended[$how]=$((${ended[$how]:-0} + 1))
  if [ -n "$WHY" ]; then
    echo "restart $i: $WHY"
    failed[$how]=$((${failed[$how]:-0} + 1))
    failures=$((failures + 1))
  fi
done
if [ "$RESTARTS" -gt 0 ]; then
  for how in "${ways[@]}"; do printf '%s: %d ended, %d badly; ' "$how" "${ended[$how]:-0}" "${failed[$how]:-0}"; done
  echo
  echo "restarts: $RESTARTS in $(($(date +%s) - started)) s, $failures failed; $EARLY signals came before the program had started (status 128+n, not counted as failures); load now: $(cut -d' ' -f1-3 /proc/loadavg)"
fi

[ "$MINUTES" -gt 0 ] || exit $((failures > 0))
"$SAVER" 2>"$WORK/err" &
PID=$!
start=$(date +%s)
echo "# seconds  PSS-MiB  dirty-MiB  threads  open-files"
: >"$WORK/samples"
while [ $(($(date +%s) - start)) -lt $((MINUTES * 60)) ]; do
  sleep 30
  kill -0 "$PID" 2>/dev/null || { echo "the saver ended by itself: $(tail -3 "$WORK/err")" >&2; exit 1; }
  t=$(($(date +%s) - start))
  kib=$(tree_kib "$PID")
  dirty=$(tree_kib "$PID" Private_Dirty)
  threads=0 files=0
  for p in $(process_tree "$PID"); do
    threads=$((threads + $(ls /proc/"$p"/task 2>/dev/null | wc -l)))
    files=$((files + $(ls /proc/"$p"/fd 2>/dev/null | wc -l)))
  done
  echo "$t $((kib / 1024)) $((dirty / 1024)) $threads $files"
  echo "$t $kib $dirty" >>"$WORK/samples"
done
for column in 2:PSS 3:dirty; do
  awk -v c="${column%%:*}" -v what="${column#*:}" '$1 >= 60 { n++; sx += $1; sy += $c; sxx += $1 * $1; sxy += $1 * $c; if (!min || $c < min) min = $c; if ($c > max) max = $c }
       END { if (n < 2) { print "too short for a slope"; exit }
             slope = (n * sxy - sx * sy) / (n * sxx - sx * sx)
             printf "%s slope after the first minute: %.1f MiB per hour (%d samples, %d..%d MiB)\n", what, slope * 3600 / 1024, n, min / 1024, max / 1024 }' "$WORK/samples"
done
end_checked TERM
[ -z "$WHY" ] || { echo "long run: $WHY" >&2; exit 1; }
echo "long run ended with status 0; load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $((failures > 0))
