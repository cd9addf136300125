#!/usr/bin/env bash
# Processor time of every offered effect's transition, as the runtime plays them, under a
# private Xvfb of the given size: the control's process plus the X server, per transition
# and as a share of a core while transitions run.
#
# usage: bench/effects/transition-cpu.sh BUILD-DIR [WxH] [imageshow_bench options]
set -euo pipefail
BENCH="$(cd "$1" && pwd)/bench/effects/imageshow_bench"
SIZE="${2:-1920x1080}"
shift $(($# < 2 ? $# : 2))
WORK="$(mktemp -d)"
XVFB_PID=""
cleanup() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 "${SIZE}x24" -nolisten tcp -noreset -s 0 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$WORK/display")" QT_QPA_PLATFORM=xcb NUVIRA_X_PID="$XVFB_PID"
"$BENCH" --benchmark_filter=BM_Transition "$@"
