#!/usr/bin/env bash
# Ruffle's own visual test movies (ruffle-suite/cases: 25 of its tests/tests/swfs, MIT or
# Apache-2.0 as Ruffle, each with the picture Ruffle's desktop renderer draws) played as
# NUVIRA Flash savers, once with each of the component's renderers in one run: the 2D
# canvas and Ruffle's wgpu renderer on WebGL (NUVIRA_FLASH_RENDERER). One private Xvfb per
# movie whose screen is the stage; screenshots 1.5-6 s after the start, the best match
# kept (ruffle-suite/flash_suite.py says how a match is judged). Prints one line per
# movie and renderer, then "<renderer>: K of N match" for each.
# usage: bench/flash/ruffle-suite.sh BUILD-DIR [--only TEXT] [--renderers "canvas webgl"]
# Takes some 3 minutes per renderer; needs python3-numpy and python3-pil (scripts/setup).
set -euo pipefail
BUILD_DIR="$(cd "$1" && pwd)"; shift
here="$(cd "$(dirname "$0")" && pwd)"
renderers="canvas webgl"
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --renderers) renderers="$2"; shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done
# Run as root here: the movies play unsandboxed, as the tests do.
[ "$(id -u)" -ne 0 ] || export NUVIRA_FLASH_AS_ROOT=1
OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT
summary=()
for r in $renderers; do
  echo "== renderer $r (load: $(cut -d' ' -f1-3 /proc/loadavg))"
  NUVIRA_FLASH_RENDERER="$r" /usr/bin/python3 "$here/ruffle-suite/flash_suite.py" "$BUILD_DIR" \
    --out "$OUT/$r" ${args[@]+"${args[@]}"} | tee "$OUT/$r.txt"
  summary+=("$r: $(sed -n 's/^flash suite: //p' "$OUT/$r.txt")")
done
printf '%s\n' "${summary[@]}"
