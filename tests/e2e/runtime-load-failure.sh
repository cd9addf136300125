#!/usr/bin/env bash
# A saver that cannot load says why and ends: a saver cut off before its trailer, the bare
# runtime, and a saver whose pictures do not fit in a full runtime folder (a 2 MB tmpfs).
# Full screen: one message box and no window of the show; Return dismisses it and the
# program ends with status 1. In a daemon's window: one line on standard error, status 1.
# Nothing extracted stays behind.
# usage: runtime-load-failure.sh NUVIRA-BUILD VUVIVEVID PREVIEW-HOST
set -euo pipefail
. "$(dirname "$0")/runtime-lib.sh"
e2e_in_private_mounts "$@"
BUILD="$1"
RUNTIME="$2"
HOST="$3"
e2e_under_xvfb
e2e_setup

convert -size 320x240 xc:'#2060c0' "$WORK/a.jpg"
"$BUILD" --screen 640x480 --quit 3 --delay 2 -o "$WORK/good.scr" "$WORK/a.jpg" >/dev/null
head -c "$(( $(file_size "$WORK/good.scr") - 1000 ))" "$WORK/good.scr" >"$WORK/cut.scr"
chmod +x "$WORK/cut.scr"
# Five pictures of noise, about 1.5 MB each: more than a 2 MB folder holds.
pics=()
for i in 0 1 2 3 4; do
  convert -size 1600x1200 xc:gray +noise Random -seed "$i" "$WORK/n$i.jpg"
  pics+=("$WORK/n$i.jpg")
done
"$BUILD" --screen 1600x1200 --quit 3 --delay 2 -o "$WORK/big.scr" "${pics[@]}" >/dev/null
[ "$(file_size "$WORK/big.scr")" -gt $(( 3 * 1024 * 1024 )) ] || fail "the big saver is too small to fill 2 MB"

# A host window, for the copies that play inside a daemon's window.
start_host 640x480+100+100
host_win=$HOST_WIN

# full_screen WHAT SAVER: the message box, Return, status 1, no show window, no files.
full_screen() {
  local what="$1"
  start_saver "$2"
  local box
  box=$(timeout 30 xdotool search --sync --onlyvisible --pid "$SAVER_PID" 2>/dev/null | head -1) ||
    fail "$what: no window at all ($(cat "$WORK/saver.err"))"
  sleep 0.5
  local wins
  wins=$(xdotool search --onlyvisible --pid "$SAVER_PID" 2>/dev/null | wc -l)
  [ "$wins" -eq 1 ] || fail "$what: $wins windows, not one message box"
  eval "$(xdotool getwindowgeometry --shell "$box")"
  [ "$WIDTH" -lt 1280 ] && [ "$HEIGHT" -lt 1024 ] || fail "$what: a window covers the screen (${WIDTH}x$HEIGHT)"
  [ "$(xdotool getwindowname "$box")" = "NUVIRA " ] || fail "$what: the box is titled '$(xdotool getwindowname "$box")'"
  [ -z "$(copy_folders "$SAVER_PID")" ] || fail "$what: extracted files stay while the box shows"
  # No window manager here: the box gets the focus from us, then the key.
  xdotool windowfocus --sync "$box"
  xdotool key Return
  end_status "$SAVER_PID" 10 || fail "$what: still running after the box was dismissed"
  [ "$STATUS" -eq 1 ] || fail "$what: ended with status $STATUS, not 1"
  [ -z "$(copy_folders)" ] || fail "$what: files left behind: $(copy_folders)"
  pass "$what: a message box, then the end with status 1"
}

# hosted WHAT SAVER: one line on standard error naming the cause, status 1, no files.
hosted() {
  local what="$1"
  XSCREENSAVER_WINDOW=$host_win start_saver "$2" --root
  end_status "$SAVER_PID" 30 || fail "$what: a hosted copy keeps running"
  [ "$STATUS" -eq 1 ] || fail "$what: a hosted copy ended with status $STATUS, not 1 ($(cat "$WORK/saver.err"))"
  grep -v '^QStandardPaths' "$WORK/saver.err" >"$WORK/said" || true
  [ "$(wc -l <"$WORK/said")" -eq 1 ] || fail "$what: not one line on standard error: $(cat "$WORK/said")"
  grep -q '^NUVIRA: No se puede abrir el protector de pantalla: ' "$WORK/said" || fail "$what: said $(cat "$WORK/said")"
  [ -z "$(copy_folders)" ] || fail "$what: files left behind: $(copy_folders)"
  pass "$what: hosted, one line ($(cut -c1-90 "$WORK/said")...) and status 1"
}

full_screen "a saver cut off before its trailer" "$WORK/cut.scr"
hosted "a saver cut off before its trailer" "$WORK/cut.scr"
full_screen "the bare runtime" "$RUNTIME"
hosted "the bare runtime" "$RUNTIME"

if ! mount -t tmpfs -o size=2m,mode=0700 tmpfs "$XDG_RUNTIME_DIR" 2>/dev/null; then
  echo "skipped: the full folder needs a tmpfs mount, which is not allowed here"
  exit "$E2E_SKIP"
fi
full_screen "a full runtime folder" "$WORK/big.scr"
hosted "a full runtime folder" "$WORK/big.scr"
grep -q 'No queda espacio en el dispositivo\|No space left' "$WORK/said" || fail "the cause is not the full disk: $(cat "$WORK/said")"
umount "$XDG_RUNTIME_DIR"
