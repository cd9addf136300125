#!/usr/bin/env bash
# The Flash component draws with the renderer NUVIRA_FLASH_RENDERER names, whatever the
# machine's OpenGL: a movie whose rectangle goes through a colour-matrix filter (one of
# Ruffle's own test movies) shows it filtered with WebGL (Ruffle's wgpu renderer; in
# software here where there is no GPU) and unfiltered on the 2D canvas, which draws no
# filters. A value it does not know is named on standard error and the machine chooses;
# the movie plays all the same. The 2D canvas leaves OpenGL's driver unloaded where no
# GPU is there (the saver process maps no DRI driver nor a vendor's GLX library). Each
# saver ends with status 0 on SIGTERM.
# usage: flash-renderers.sh NUVIRA-BUILD MAKE-MOVIE COMPONENT-FOLDER FILTER-MOVIE
set -euo pipefail
. "$(dirname "$0")/runtime-lib.sh"
e2e_flash_setup "$1" "$2" "$3"
"$BUILD" --flash --quit 5 -o "$WORK/filtro" "$4" >/dev/null

FILTERED="241,87,233" # the rectangle's fill through the filter
PLAIN="0,255,255"     # the fill itself
# An OpenGL driver in the saver process: Mesa's (DRI) or a vendor's GLX library.
gl_driver() { grep -qE '/dri/[^/]*\.so|libGLX_[a-z]+\.so' "/proc/$1/maps"; }
# renderer   the centre shows      OpenGL driver loaded   standard error says
cases=(
  "webgl     $FILTERED              yes                    -"
  "canvas    $PLAIN                 no                     -"
  "vulkan    $FILTERED|$PLAIN       -                      NUVIRA_FLASH_RENDERER is canvas or webgl"
)
for row in "${cases[@]}"; do
  read -r renderer colours driver said <<<"$row"
  NUVIRA_FLASH_RENDERER="$renderer" start_saver "$WORK/filtro.scr"
  shown=""
  end=$(( $(date +%s) + 40 ))
  while [ -z "$shown" ] && [ "$(date +%s)" -lt "$end" ]; do
    SEEN=$(pixel 640 512)
    for colour in ${colours//|/ }; do near "$SEEN" "$colour" && shown=$colour; done
    sleep 0.2
  done
  [ -n "$shown" ] || fail "$renderer: the centre shows $SEEN, not $colours: $(grep -v '^  \*' "$WORK/saver.err" | tail -5)"
  # The first frame is the last one: what shows stays.
  sleep 1
  near "$(pixel 640 512)" "$shown" || fail "$renderer: the centre changed to $(pixel 640 512)"
  case "$driver" in
    yes) gl_driver "$SAVER_PID" || fail "$renderer: no OpenGL driver in the saver process" ;;
    no) ! gl_driver "$SAVER_PID" || fail "$renderer: an OpenGL driver in the saver process: $(grep -oE '[^/]*(_dri|libGLX_[a-z]+)\.so' "/proc/$SAVER_PID/maps" | sort -u | tr '\n' ' ')" ;;
  esac
  if [ "$said" = - ]; then
    ! grep -q 'NUVIRA_FLASH_RENDERER' "$WORK/saver.err" || fail "$renderer: $(grep NUVIRA_FLASH_RENDERER "$WORK/saver.err")"
  else
    grep -q "$said" "$WORK/saver.err" || fail "$renderer: standard error does not say \"$said\""
  fi
  kill -s TERM "$SAVER_PID"
  end_status "$SAVER_PID" 5 || fail "$renderer: still running 5 s after SIGTERM"
  [ "$STATUS" -eq 0 ] || fail "$renderer: ended with status $STATUS"
  pass "$renderer: the centre shows $shown; status 0 on SIGTERM"
done
