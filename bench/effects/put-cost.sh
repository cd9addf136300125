#!/usr/bin/env bash
# The cost of one whole frame, paced 40 ms apart as a transition plays or back to back, for
# this process's copy and the X server's put, under a private Xvfb of the given size. The
# second run keeps both processors busy with two loops at the lowest priority, which touch
# no memory: if pacing costs as much then, the pause costs the caches, not the processors'
# sleep.
#
# usage: bench/effects/put-cost.sh BUILD-DIR [WxH]
set -euo pipefail
BENCH="$(cd "$1" && pwd)/bench/effects/put_bench"
SIZE="${2:-1920x1080}"
WORK="$(mktemp -d)"
SPIN=()
source "$(dirname "$0")/../xvfb.sh"
cleanup() {
  for p in "${SPIN[@]}"; do kill "$p" 2>/dev/null || true; done
  stop_xvfb
  rm -rf "$WORK"
}
trap cleanup EXIT
start_xvfb "$SIZE"
export QT_QPA_PLATFORM=xcb NUVIRA_X_PID="$XVFB_PID"
echo "Processors free between frames:"
"$BENCH" --benchmark_counters_tabular=true
for _ in 1 2; do
  nice -n 19 bash -c 'while :; do :; done' &
  SPIN+=($!)
done
echo "Both processors kept busy at the lowest priority:"
"$BENCH" --benchmark_counters_tabular=true
