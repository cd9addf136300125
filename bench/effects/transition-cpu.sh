#!/usr/bin/env bash
# Processor time of every offered effect's transition, as the runtime plays them, under a
# private Xvfb of the given size: the control's process plus the X server, per transition
# and as a share of a core while transitions run.
#
# usage: bench/effects/transition-cpu.sh BUILD-DIR [WxH] [imageshow_bench options]
#   e.g. --delay=0 (the same frames and puts unpaced), --benchmark_repetitions=3
set -euo pipefail
BENCH="$(cd "$1" && pwd)/bench/effects/imageshow_bench"
SIZE="${2:-1920x1080}"
shift $(($# < 2 ? $# : 2))
WORK="$(mktemp -d)"
source "$(dirname "$0")/../xvfb.sh"
trap 'stop_xvfb; rm -rf "$WORK"' EXIT
start_xvfb "$SIZE"
export QT_QPA_PLATFORM=xcb NUVIRA_X_PID="$XVFB_PID"
"$BENCH" --benchmark_filter=BM_Transition "$@"
