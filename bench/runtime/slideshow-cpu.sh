#!/usr/bin/env bash
# Processor cost of a slideshow as a laptop on battery pays it: the saver and the X server
# together, read from /proc, under a private Xvfb.
#
#  1. 1920x1080: a package of 12 photo-like pictures (interval 5, every offered effect)
#     plays for SECONDS; then `feh -F -Z --slideshow-delay 5` shows the same extracted
#     pictures for as long. Prints both figures and their ratio.
#  2. The same package played with interval 1 at 1920x1080 and at 3840x2160: the cost
#     while a transition runs (the animation thread is alive) and while a picture stands
#     (which includes loading the next picture just before its transition). On a loaded
#     machine a transition lasts longer than its 25 x 40 ms, so the processor time per
#     transition is printed too.
#
# usage: bench/runtime/slideshow-cpu.sh BUILD-DIR [SECONDS]   (default 40)
set -euo pipefail
BUILD="$(cd "$1" && pwd)/cli/nuvira-build"
SECONDS_RUN="${2:-40}"
HZ=$(getconf CLK_TCK)
WORK="$(mktemp -d)"
RUN_PID=""
source "$(dirname "$0")/../xvfb.sh"
cleanup() {
  if [ -n "$RUN_PID" ] && kill "$RUN_PID" 2>/dev/null; then
    wait "$RUN_PID" 2>/dev/null || echo "the saver ended with status $? when stopped early" >&2
  fi
  stop_xvfb
  rm -rf "$WORK"
}
trap cleanup EXIT
export SDL_AUDIODRIVER=dummy
unset QT_QPA_PLATFORM

# Processor ticks (user + system) of a process, its ended threads included.
ticks() {
  local stat rest
  read -r stat <"/proc/$1/stat" || { echo 0; return; }
  rest="${stat##*) }"
  read -r -a f <<<"$rest"
  echo $((f[11] + f[12]))
}

# Builds a package of 12 pictures of size $1 with interval $2 into $WORK/show-$1-$2.scr.
make_package() {
  local size="$1" delay="$2" pics=()
  for i in $(seq 0 11); do
    [ -f "$WORK/src$i.jpg" ] || convert -seed "$i" -size 1920x1080 plasma:fractal -blur 0x1 \
      -modulate 100,130 -quality 92 "$WORK/src$i.jpg"
    pics+=("$WORK/src$i.jpg")
  done
  QT_QPA_PLATFORM=offscreen "$BUILD" --quit 5 --delay "$delay" --screen "$size" -o "$WORK/show-$size-$delay" "${pics[@]}" >/dev/null
}

# Starts a package with its own runtime folder; waits for its window.
start_saver() {
  export XDG_RUNTIME_DIR="$WORK/run-$1"
  mkdir -p "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
  "$WORK/show-$1.scr" >/dev/null 2>&1 &
  RUN_PID=$!
  until xdotool search --onlyvisible --name '^NUVIRA $' >/dev/null 2>&1; do sleep 0.05; done
}
stop_saver() { kill "$RUN_PID"; wait "$RUN_PID" || { echo "the saver ended with status $? (a signal above 128)" >&2; exit 1; }; RUN_PID=""; }
# feh has no handler for SIGTERM: it ends by the signal (status 128 + 15), which is its way.
stop_feh() {
  kill "$RUN_PID"
  local status=0
  wait "$RUN_PID" || status=$?
  [ "$status" = 0 ] || [ "$status" = 143 ] || { echo "feh ended with status $status" >&2; exit 1; }
  RUN_PID=""
}

# Ticks of $RUN_PID and the X server over SECONDS_RUN seconds.
cpu_over_run() {
  local p0 x0
  p0=$(ticks "$RUN_PID"); x0=$(ticks "$XVFB_PID")
  sleep "$SECONDS_RUN"
  echo $(($(ticks "$RUN_PID") - p0 + $(ticks "$XVFB_PID") - x0))
}

percent() { awk -v t="$1" -v s="$2" -v hz="$HZ" 'BEGIN { printf "%.1f", 100 * t / hz / s }'; }

# ---- 1. A slideshow against feh ----------------------------------------------------------
make_package 1920x1080 5
start_xvfb 1920x1080
start_saver 1920x1080-5
saver=$(cpu_over_run)
# The saver removes what it extracted when it ends: keep a copy for feh.
mkdir "$WORK/extracted"
cp "$WORK/run-1920x1080-5/nuvira/"*/fpics*.jpg "$WORK/extracted/"
stop_saver
mapfile -t extracted < <(ls "$WORK/extracted/"fpics*.jpg | sort -V)
feh -F -Z --slideshow-delay 5 "${extracted[@]}" >/dev/null 2>&1 &
RUN_PID=$!
until xdotool search --onlyvisible --class feh >/dev/null 2>&1; do sleep 0.05; done
feh=$(cpu_over_run)
stop_feh
stop_xvfb
echo "Slideshow of 12 pictures at 1920x1080, interval 5, ${SECONDS_RUN} s, saver (or feh) plus X server:"
printf '  NUVIRA %s %% of a core, feh %s %%, ratio %s\n' "$(percent "$saver" "$SECONDS_RUN")" \
  "$(percent "$feh" "$SECONDS_RUN")" "$(awk -v a="$saver" -v b="$feh" 'BEGIN { printf "%.2fx", b ? a / b : 0 }')"

# ---- 2. While a transition runs, and while a picture stands -------------------------------
# The animation thread is the task that carries the program's own name besides the main
# thread; it lives exactly as long as a transition.
animating() {
  local main t name
  read -r main 2>/dev/null <"/proc/$RUN_PID/comm" || return 1
  for t in /proc/"$RUN_PID"/task/*; do
    [ "${t##*/}" = "$RUN_PID" ] && continue
    read -r name 2>/dev/null <"$t/comm" || continue
    [ "$name" = "$main" ] && return 0
  done
  return 1
}

transition_cpu() {
  local size="$1"
  make_package "$size" 1
  start_xvfb "$size"
  start_saver "$size-1"
  local end=$((SECONDS + SECONDS_RUN)) state=0 t0 c0 c busy=0 busyTicks=0 idle=0 idleTicks=0 count=0
  t0=$(date +%s%N); c0=$(($(ticks "$RUN_PID") + $(ticks "$XVFB_PID")))
  while [ "$SECONDS" -lt "$end" ]; do
    now=0
    animating && now=1
    if [ "$now" != "$state" ]; then
      t=$(date +%s%N); c=$(($(ticks "$RUN_PID") + $(ticks "$XVFB_PID")))
      if [ "$state" = 1 ]; then
        busy=$((busy + t - t0)); busyTicks=$((busyTicks + c - c0)); count=$((count + 1))
      else
        idle=$((idle + t - t0)); idleTicks=$((idleTicks + c - c0))
      fi
      t0=$t; c0=$c; state=$now
    fi
    sleep 0.005
  done
  stop_saver
  stop_xvfb
  awk -v s="$size" -v n="$count" -v b="$busy" -v bt="$busyTicks" -v i="$idle" -v it="$idleTicks" -v hz="$HZ" 'BEGIN {
    printf "  %s: %d transitions, %.2f s each, %.0f ms of processor each: %.1f %% of a core while a transition runs; %.1f %% while a picture stands\n",
      s, n, n ? b / n / 1e9 : 0, n ? 1000 * bt / hz / n : 0, b ? 100 * bt / hz / (b / 1e9) : 0, i ? 100 * it / hz / (i / 1e9) : 0 }'
}

echo "Saver plus X server, interval 1, ${SECONDS_RUN} s:"
transition_cpu 1920x1080
transition_cpu 3840x2160
