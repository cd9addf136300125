#!/usr/bin/env bash
# What a Flash saver allows and how long it shows each movie: as root without
# NUVIRA_FLASH_AS_ROOT=1 no movie is rendered (the stage colour shows, one line on
# standard error says why); as an ordinary user (nobody, via setpriv) the movie plays
# with Chromium's sandbox; an LZMA movie ("ZWS") plays; two 8-frame movies at 1 fps each
# play their 8 seconds before the other replaces it; a renderer over its memory budget
# is ended and the show goes on, as after a movie that takes gigabytes (a script doubling
# a string); a key ends a saver whose movie keeps its renderer busy; between two movies the last frame stays until the next
# movie's first is drawn (never the stage colour alone), also when a fresh page with a
# renderer process of its own takes over at the change; device-font text is drawn with
# Debian's DejaVu fonts ("_typewriter" monospaced); only a movie that can make a sound
# gets audio, and no gamepads are polled. Every saver ends with status 0.
# usage: flash-rules.sh NUVIRA-BUILD MAKE-MOVIE COMPONENT-FOLDER PIXEL-WATCH
set -euo pipefail
. "$(dirname "$0")/runtime-lib.sh"
e2e_flash_setup "$1" "$2" "$3"
WATCH="$4"
chmod 755 "$WORK"

stop_saver() {
  kill -s TERM "$SAVER_PID"
  end_status "$SAVER_PID" 10 || fail "$1: SIGTERM did not end the saver"
  [ "$STATUS" -eq 0 ] || fail "$1: the saver ended with status $STATUS"
}

"$MOVIE" "$WORK/azul.swf" --cws --frames 600 --rate 12 --background 0,0,255 --rect 255,0,0
"$BUILD" --flash --quit 5 -o "$WORK/azul" "$WORK/azul.swf" >/dev/null

# 1. As root, not asked for: the blue stage, never the red rectangle; one line says why.
if [ "$(id -u)" -eq 0 ]; then
  NUVIRA_FLASH_AS_ROOT= start_saver "$WORK/azul.scr"
  shows_within 30 640 20 "0,0,255" || fail "root without the opt-in: no stage colour ($SEEN)"
  sleep 3
  c=$(pixel 640 512)
  near "$c" "0,0,255" || fail "root without the opt-in: the centre shows $c, not the stage colour"
  [ "$(grep -c 'NUVIRA_FLASH_AS_ROOT' "$WORK/saver.err")" -eq 1 ] ||
    fail "root without the opt-in: not one line about it: $(cat "$WORK/saver.err")"
  [ -z "$(process_tree "$SAVER_PID" | tail -n +2)" ] || fail "root without the opt-in: the saver started other processes"
  stop_saver "root without the opt-in"
  pass "as root without NUVIRA_FLASH_AS_ROOT=1: stage colour only, and $(grep NUVIRA_FLASH_AS_ROOT "$WORK/saver.err")"

  # 2. As nobody: the movie plays, its renderer sandboxed (a process namespace of its own).
  USER_HOME="$WORK/home-nobody"
  mkdir -p "$USER_HOME/run"
  chmod 700 "$USER_HOME/run"
  chown -R nobody:nogroup "$USER_HOME"
  chmod 755 "$WORK/azul.scr"
  HOME="$USER_HOME" XDG_RUNTIME_DIR="$USER_HOME/run" NUVIRA_FLASH_AS_ROOT= \
    start_saver setpriv --reuid=nobody --regid=nogroup --clear-groups "$WORK/azul.scr"
  shows_within 40 640 512 "255,0,0" || fail "as nobody: the movie does not play ($SEEN): $(tail -5 "$WORK/saver.err")"
  sandboxed=""
  for p in $(process_tree "$SAVER_PID"); do
    [ "$(readlink /proc/"$p"/ns/pid)" != "$(readlink /proc/$$/ns/pid)" ] && sandboxed=$p
  done
  [ -n "$sandboxed" ] || fail "as nobody: no process of the saver in a sandbox of its own"
  stop_saver "as nobody"
  pass "as nobody the movie plays, sandboxed (process $sandboxed in its own namespace)"
fi

# 3. An LZMA movie plays.
"$MOVIE" "$WORK/lzma.swf" --zws --frames 600 --rate 12 --background 0,160,0 --rect 255,0,0 --moving
"$BUILD" --flash --quit 5 -o "$WORK/lzma" "$WORK/lzma.swf" >/dev/null
start_saver "$WORK/lzma.scr"
shows_within 40 640 512 "255,0,0" || fail "the LZMA movie does not play ($SEEN): $(tail -5 "$WORK/saver.err")"
c=$(pixel 640 20)
near "$c" "0,160,0" || fail "the LZMA movie's stage colour is $c"
stop_saver "the LZMA movie"
pass "an LZMA (ZWS) movie plays"

# 4. Two 8-frame movies at 1 fps: each stays about 8 s (its own length, counted from its
#    first frame, rounded up to the next one-second tick), then the other comes.
"$MOVIE" "$WORK/lenta1.swf" --frames 8 --rate 1 --background 200,0,200 --rect 255,255,255
"$MOVIE" "$WORK/lenta2.swf" --frames 8 --rate 1 --background 0,200,200 --rect 255,255,255
"$BUILD" --flash --quit 5 -o "$WORK/lentas" "$WORK/lenta1.swf" "$WORK/lenta2.swf" >/dev/null
start_saver "$WORK/lentas.scr"
shows_within 40 640 20 "200,0,200" || fail "the first slow movie did not show ($SEEN)"
t1=$(date +%s%N)
shows_within 20 640 20 "0,200,200" || fail "the second slow movie did not follow ($SEEN)"
t2=$(date +%s%N)
shows_within 20 640 20 "200,0,200" || fail "the first slow movie did not come back ($SEEN)"
t3=$(date +%s%N)
first=$(( (t2 - t1) / 1000000 )) second=$(( (t3 - t2) / 1000000 ))
for ms in "$first" "$second"; do
  [ "$ms" -ge 7500 ] && [ "$ms" -le 13000 ] || fail "a slow movie stayed $ms ms, not its 8 s (${first}, ${second})"
done
stop_saver "slow movies"
pass "8-frame movies at 1 fps each stay their length ($first ms, $second ms)"

# 5. A renderer over its memory budget (here 64 MiB, less than any movie takes) is
#    ended: the movie is dropped, the next one is tried, the saver goes on.
"$MOVIE" "$WORK/otra.swf" --frames 600 --rate 12 --background 230,230,0 --rect 255,0,0
"$BUILD" --flash --quit 5 -o "$WORK/presupuesto" "$WORK/azul.swf" "$WORK/otra.swf" >/dev/null
NUVIRA_FLASH_RENDERER_MIB=64 start_saver "$WORK/presupuesto.scr"
for _ in $(seq 60); do
  [ "$(grep -c 'over its 64 MiB' "$WORK/saver.err")" -ge 2 ] && break
  running || fail "over budget: the saver ended: $(tail -5 "$WORK/saver.err")"
  sleep 0.5
done
[ "$(grep -c 'over its 64 MiB' "$WORK/saver.err")" -ge 2 ] || fail "over budget: no renderer was ended: $(tail -5 "$WORK/saver.err")"
running || fail "over budget: the saver ended"
shows_within 10 640 20 "0,0,255" || shows_within 10 640 20 "230,230,0" || fail "over budget: no stage colour ($SEEN)"
stop_saver "over budget"
pass "a renderer over its budget is ended and the show goes on: $(grep -m1 'over its' "$WORK/saver.err")"

# 5b. A movie whose script doubles a string for ever, then a good one: the renderer is
#     ended above the budget (1 GiB), and the good movie follows.
"$MOVIE" "$WORK/glotona.swf" --frames 600 --rate 12 --background 255,0,255 --hog
"$BUILD" --flash --quit 5 -o "$WORK/glotona" "$WORK/glotona.swf" "$WORK/otra.swf" >/dev/null
start_saver "$WORK/glotona.scr"
shows_within 60 640 20 "230,230,0" || fail "a hostile movie: the next one did not follow ($SEEN): $(tail -3 "$WORK/saver.err")"
grep -q 'over its 1024 MiB' "$WORK/saver.err" || fail "a hostile movie: its renderer was not ended for its memory"
stop_saver "a hostile movie"
pass "a movie that takes gigabytes is dropped and the next one plays: $(grep -m1 'over its' "$WORK/saver.err")"

# 5c. A movie whose script never ends: a key still ends the saver at once, with status 0.
"$MOVIE" "$WORK/ocupada.swf" --frames 600 --rate 12 --background 255,0,255 --busy
"$BUILD" --flash --quit 3 -o "$WORK/ocupada" "$WORK/ocupada.swf" >/dev/null
start_saver "$WORK/ocupada.scr"
shows_within 40 640 20 "255,0,255" || fail "a busy movie: its stage colour does not show ($SEEN)"
sleep 2
xdotool key Shift_L
ends_within 5 || fail "a busy movie: a key did not end the saver within 5 s"
pass "a key ends a saver whose movie keeps its renderer busy"

# 6. Two 15-frame movies whose middle is always a white rectangle, one on a green stage,
#    one on a yellow one: while they take turns the middle never shows anything but
#    white (a stage colour alone there is a movie gone before the next was drawn).
# white_all_along WHAT CHANGES: in what the pixel watcher saw (watch.txt: the corner's
# stage colour, then the middle), the movies took turns at least CHANGES - 1 times and
# the middle was white in every line. Sets switches.
white_all_along() {
  local bad
  switches=$(awk '{ print $2 }' "$WORK/watch.txt" | uniq | wc -l)
  [ "$switches" -ge "$2" ] || fail "$1: the movies did not take turns while watched: $(head -20 "$WORK/watch.txt")"
  bad=$(awk '{ split($3, c, ","); if (c[1] < 230 || c[2] < 230 || c[3] < 230) print }' "$WORK/watch.txt" | head -3)
  [ -z "$bad" ] || fail "$1: between movies the middle showed another colour than the movies' white: $bad (of $(wc -l <"$WORK/watch.txt") changes)"
}
"$MOVIE" "$WORK/verde.swf" --frames 15 --rate 12 --background 0,200,0 --rect 255,255,255
"$MOVIE" "$WORK/amarilla.swf" --cws --frames 15 --rate 12 --background 230,230,0 --rect 255,255,255
"$BUILD" --flash --quit 5 -o "$WORK/turnos" "$WORK/verde.swf" "$WORK/amarilla.swf" >/dev/null
start_saver "$WORK/turnos.scr"
shows_within 40 640 512 "255,255,255" || fail "the white rectangle does not show ($SEEN)"
"$WATCH" 16 640 20 640 512 >"$WORK/watch.txt"
white_all_along "movies taking turns" 6
stop_saver "movies taking turns"
pass "$((switches - 1)) changes of movie, the middle white all along (no stage colour between movies)"

# 6b. The same with a fresh page (and renderer process) at every change of movie, as a
#     long show gets once its renderer has grown: the last frame covers the switch, so
#     the middle stays white here too, and the renderer processes do change.
NUVIRA_FLASH_PAGE_GROWTH_MIB=0 start_saver "$WORK/turnos.scr"
shows_within 40 640 512 "255,255,255" || fail "fresh pages: the white rectangle does not show ($SEEN)"
flash_renderers "$SAVER_PID" >"$WORK/renderers.txt"
"$WATCH" 16 640 20 640 512 >"$WORK/watch.txt" &
watch_pid=$!
while kill -0 "$watch_pid" 2>/dev/null; do flash_renderers "$SAVER_PID" >>"$WORK/renderers.txt"; sleep 0.5; done
wait "$watch_pid" || fail "fresh pages: the pixel watcher failed"
pages=$(sort -u "$WORK/renderers.txt" | wc -l)
[ "$pages" -ge 3 ] || fail "fresh pages: the renderer process did not change ($pages seen)"
white_all_along "fresh pages" 4
stop_saver "fresh pages"
pass "$((switches - 1)) changes of movie over $pages renderer processes, the middle white all along"

# 7. Device-font text: "_typewriter" is drawn with DejaVu Sans Mono (Ruffle's own font,
#    the only one it has without the fonts handed over, is proportional: ten "i" end
#    near x = 390 then, about 920 in the monospaced font).
"$MOVIE" "$WORK/texto.swf" --frames 600 --rate 12 --background 255,255,255 --text "iiiiiiiiii" --font _typewriter
"$BUILD" --flash --quit 5 -o "$WORK/texto" "$WORK/texto.swf" >/dev/null
start_saver "$WORK/texto.scr"
box=""
for _ in $(seq 60); do
  import -window root "$WORK/text.png"
  # The stage (550x400 shown 1280x931 from y = 46); the text field is its upper half.
  box=$(convert "$WORK/text.png" -crop 1280x465+0+46 +repage -threshold 50% -format '%@' info:)
  case "$box" in 0x0*|1280x465*) box="" ;; *) break ;; esac
  sleep 0.5
done
[ -n "$box" ] || fail "device text: nothing drawn"
IFS='x+' read -r bw bh bx by <<<"$box"
right=$((bx + bw))
[ "$right" -ge 700 ] || fail "device text: ten \"i\" end at x = $right: not a monospaced font ($box)"
stop_saver "device text"
pass "device-font text is drawn, \"_typewriter\" monospaced ($box)"

# 8. An audio context only where the movie can make a sound: a plain movie without sound
#    tags plays with no audio thread in any of the saver's processes, one that starts a
#    sound has its renderer's audio output thread; no process polls gamepads.
"$MOVIE" "$WORK/sonido.swf" --cws --frames 600 --rate 12 --background 0,0,255 --rect 255,0,0 --sound
"$BUILD" --flash --quit 5 -o "$WORK/sonido" "$WORK/sonido.swf" >/dev/null
for c in "azul silent 0" "sonido sounding 1"; do
  read -r saver kind audio <<<"$c"
  start_saver "$WORK/$saver.scr"
  shows_within 40 640 512 "255,0,0" || fail "$kind movie: the red rectangle does not show ($SEEN)"
  sleep 2
  for p in $(process_tree "$SAVER_PID"); do cat /proc/"$p"/task/*/comm 2>/dev/null; done >"$WORK/threads.txt"
  has=0
  grep -q '^AudioOutputDevi' "$WORK/threads.txt" && has=1
  [ "$has" -eq "$audio" ] || fail "$kind movie: audio output thread $([ "$has" -eq 1 ] && echo present || echo missing)"
  ! grep -q '^Gamepad' "$WORK/threads.txt" || fail "$kind movie: a thread polls gamepads"
  stop_saver "$kind movie"
  pass "$kind movie: audio output thread $([ "$has" -eq 1 ] && echo present || echo absent), no gamepad polling"
done
