#!/usr/bin/env bash
# Flash savers with the Flash component beside them: the movie really plays (a red
# rectangle in the middle of a blue stage, moving, the stage colour around it); two
# 15-frame movies take turns; a lost renderer process, a garbage movie and
# a zlib bomb do not stop the show; a key ends a quit-rule-3 saver. Every saver ends
# with status 0 (a key or SIGTERM).
# usage: runtime-flash-play.sh NUVIRA-BUILD MAKE-MOVIE COMPONENT-FOLDER
set -euo pipefail
. "$(dirname "$0")/runtime-lib.sh"
e2e_flash_setup "$1" "$2" "$3"

# first_seen SECONDS X Y "R,G,B"...: polls the point until it shows one of the colours;
# prints the index of the one seen. The first movie waits for the web engine to start.
first_seen() {
  local end=$(( $(date +%s%N) + $1 * 1000000000 )) x="$2" y="$3" i c
  shift 3
  while :; do
    c=$(pixel "$x" "$y")
    i=0
    for want in "$@"; do
      near "$c" "$want" && { echo "$i"; return 0; }
      i=$((i + 1))
    done
    [ "$(date +%s%N)" -lt "$end" ] || { SEEN=$c; return 1; }
    sleep 0.2
  done
}

# ended_cleanly WHAT: the saver ends within 5 seconds with status 0.
ended_cleanly() {
  end_status "$SAVER_PID" 5 || fail "$1 did not end the saver"
  [ "$STATUS" -eq 0 ] || fail "$1: the saver ended with status $STATUS"
}

stop_saver() {
  kill -s TERM "$SAVER_PID"
  ended_cleanly "SIGTERM"
}

# 1. One compressed moving movie: 550x400 stage on a 1280x1024 screen, shown whole
#    (scaled 2.33, 931 pixels high) with the stage colour above and below.
"$MOVIE" "$WORK/mueve.swf" --cws --frames 600 --rate 12 --background 0,0,255 --rect 255,0,0 --moving
"$BUILD" --flash --quit 3 -o "$WORK/mueve" "$WORK/mueve.swf" >/dev/null
start_saver "$WORK/mueve.scr"
first_seen 30 640 512 "255,0,0" >/dev/null || fail "no red rectangle in the middle (it is $SEEN): $(tail -5 "$WORK/saver.err")"
pass "the movie shows its red rectangle in the middle"
for at in "640 20" "640 1010" "100 512" "1180 512"; do
  c=$(pixel $at)
  near "$c" "0,0,255" || fail "the stage colour is not around the movie at $at ($c)"
done
pass "the blue stage colour is all around it"
# The rectangle slides: its left edge moves between two looks.
edge() {
  import -window root "$WORK/row.png"
  convert "$WORK/row.png" -crop 1280x1+0+512 +repage -depth 8 "$WORK/row.txt"
  awk -F'[(),:]+' 'NR > 1 && $4 > 200 && $5 < 60 && $6 < 60 { print $1; found = 1; exit } END { if (!found) print "none" }' "$WORK/row.txt"
}
e1=$(edge)
sleep 1
e2=$(edge)
[ "$e1" != none ] && [ "$e2" != none ] && [ "$e1" != "$e2" ] || fail "the rectangle does not move ($e1, $e2)"
pass "the movie moves (left edge at $e1, then $e2)"
running || fail "the saver ended by itself"
xdotool key Shift_L
ended_cleanly "a key (quit rule 3)"
pass "a key ends it"

# 2. Two 15-frame movies (1.25 s each): each is replaced at the first tick after it has
#    shown all its frames, so they take turns.
"$MOVIE" "$WORK/verde.swf" --frames 15 --rate 12 --background 0,200,0 --rect 255,255,255
"$MOVIE" "$WORK/amarilla.swf" --cws --frames 15 --rate 12 --background 230,230,0 --rect 255,255,255
"$BUILD" --flash --quit 5 -o "$WORK/dos" "$WORK/verde.swf" "$WORK/amarilla.swf" >/dev/null
start_saver "$WORK/dos.scr"
first_seen 30 640 20 "0,200,0" >/dev/null || fail "movie 0 did not show (corner $SEEN)"
order="0"
end=$(( $(date +%s) + 20 ))
while [ ${#order} -lt 7 ] && [ "$(date +%s)" -lt "$end" ]; do
  i=$(first_seen 4 640 20 "0,200,0" "230,230,0") || fail "neither movie shows (corner $SEEN)"
  [ "${order: -1}" = "$i" ] || order+="$i"
  sleep 0.15
done
[ "${order:0:7}" = "0101010" ] || fail "the movies did not take turns: $order"
pass "two 15-frame movies take turns ($order)"
stop_saver

# 3. The web engine's renderer process dies while movie 0 plays: the page comes back
#    and the show goes on with movie 1.
"$MOVIE" "$WORK/uno.swf" --frames 6000 --rate 12 --background 0,200,0 --rect 255,0,0
"$MOVIE" "$WORK/otro.swf" --frames 6000 --rate 12 --background 230,230,0 --rect 255,0,0
"$BUILD" --flash --quit 5 -o "$WORK/cae" "$WORK/uno.swf" "$WORK/otro.swf" >/dev/null
start_saver "$WORK/cae.scr"
first_seen 30 640 20 "0,200,0" >/dev/null || fail "movie 0 did not show (corner $SEEN)"
# The renderer: the process forked by one of the saver's web engine zygotes.
renderer=""
for z in $(cat /proc/"$SAVER_PID"/task/*/children); do
  for c in $(cat /proc/"$z"/task/*/children 2>/dev/null); do renderer=$c; done
done
[ -n "$renderer" ] || fail "no renderer process under the saver"
kill -9 "$renderer"
first_seen 20 640 20 "230,230,0" >/dev/null || fail "movie 1 did not follow the lost renderer (corner $SEEN)"
first_seen 10 640 512 "255,0,0" >/dev/null || fail "movie 1 does not play (centre $SEEN)"
running || fail "the saver ended with its renderer"
pass "a lost renderer process: the show goes on with the next movie"
stop_saver

# 4. Garbage, then a compressed movie declaring 250 MiB (zeros; the most a movie may
#    declare is 256 MB), then a good one: the show reaches the good one and the saver
#    stays small.
# Garbage behind a good header (the build refuses a file whose header cannot be read).
"$MOVIE" "$WORK/basura.swf" --frames 15 --background 255,0,255
head -c 5000 /dev/urandom >>"$WORK/basura.swf"
dd if=/dev/urandom of="$WORK/basura.swf" bs=1 seek=30 count=200 conv=notrunc status=none
"$MOVIE" "$WORK/bomba.swf" --bomb 250 --frames 15 --background 255,0,255
"$MOVIE" "$WORK/buena.swf" --frames 600 --rate 12 --background 0,160,160 --rect 255,0,0
"$BUILD" --flash --quit 3 -o "$WORK/mala" "$WORK/basura.swf" "$WORK/bomba.swf" "$WORK/buena.swf" >/dev/null
start_saver "$WORK/mala.scr"
first_seen 30 640 20 "0,160,160" >/dev/null || fail "the good movie after the bad ones did not show (corner $SEEN)"
running || fail "the saver ended"
rss=$(ps -o rss= -p "$SAVER_PID")
[ "$rss" -lt 600000 ] || fail "the saver holds $rss KiB after the bomb"
pass "a garbage movie and a zlib bomb do not stop the show (saver at $((rss / 1024)) MiB)"
xdotool key Escape
ended_cleanly "a key"
