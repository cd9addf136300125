#!/usr/bin/env bash
# The creator's preview plays the selected movie: a red rectangle on a blue stage in the
# 168 x 136 box of the source files page. Closed afterwards, the creator ends with status 0.
# usage: creator-flash-preview.sh CREATOR-FLASH-PREVIEW MAKE-MOVIE COMPONENT-FOLDER
set -euo pipefail
. "$(dirname "$0")/runtime-lib.sh"
e2e_under_xvfb
DRIVE="$1"
MOVIE="$2"
COMPONENT="$3"
e2e_setup
export XDG_CONFIG_HOME="$WORK/config"

"$MOVIE" "$WORK/peli.swf" --cws --frames 100 --rate 12 --background 0,0,255 --rect 255,0,0
mkfifo "$WORK/in"
"$DRIVE" "$WORK/peli.swf" "$COMPONENT" <"$WORK/in" >"$WORK/drive.out" 2>"$WORK/drive.err" &
SAVER_PID=$!
check_started "$SAVER_PID"
exec 4>"$WORK/in"
for _ in $(seq 300); do
  grep -q '^preview:\|^not rendered' "$WORK/drive.out" && break
  running || break
  sleep 0.1
done
read -r _ x y w h < <(grep '^preview:' "$WORK/drive.out") || fail "no preview: $(cat "$WORK/drive.out" "$WORK/drive.err")"
[ "$w" -ge 160 ] && [ "$h" = 136 ] || fail "the preview is ${w}x$h"
shows_within 30 $((x + w / 2)) $((y + h / 2)) "255,0,0" || fail "no red rectangle in the preview's middle ($SEEN)"
# 550x400 scaled into the box: the stage colour above and below the rectangle.
shows_within 5 $((x + w / 2)) $((y + 8)) "0,0,255" || fail "no blue stage in the preview ($SEEN)"
pass "the creator's preview plays the selected movie"
exec 4>&-
end_status "$SAVER_PID" 10 || fail "the creator did not close"
[ "$STATUS" -eq 0 ] || fail "the creator ended with status $STATUS after a preview: $(grep -v '^  \*' "$WORK/drive.err" | tail -5)"
pass "the creator ends with status 0 after a preview"
