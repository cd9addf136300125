#!/usr/bin/env bash
# Whole-process time of preparing 30 photographs of 12 to 24 megapixels for a 1920x1080
# screen: nuvira-build making one saver of them, against ImageMagick's convert -resize
# run on them one by one (the same fitting, centring and q80), and optionally against an
# earlier nuvira-build. The tools take turns, round after round, so a loaded machine
# weighs on each alike; each one's best round counts. Prints the times and the ratios,
# and with each time the processor time the tool took (user + system, all its threads
# and processes) and the load average when it started, to tell a slow round's cause.
# Targets: ImageMagick / ours >= 5; ours / earlier <= 1.10.
# Usage: bench/builder/prepare-speed.sh [build-dir] [earlier-nuvira-build] [rounds]
#        (needs mate-backgrounds for the photographs)
set -euo pipefail
build="${1:-build}"
earlier="${2:-}"
rounds="${3:-3}"
tool="$build/cli/nuvira-build"
photos=/usr/share/backgrounds/mate
[ -x "$tool" ] || { echo "build $tool first" >&2; exit 2; }
[ -d "$photos" ] || { echo "install mate-backgrounds (scripts/setup)" >&2; exit 2; }
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# Ten photographs, enlarged with a little grain to 12, 16, 20 and 24 megapixels, each
# used three times.
sizes=(4000x3000 4600x3450 5200x3900 6000x4000 4000x3000 4600x3450 5200x3900 6000x4000 5600x3500 4900x3270)
names=(Storm RainDrops Blinds Dune Wood TwoWings LadyBird GreenMeadow Elephants_3840x2160 Elephants)
pics=()
for i in "${!names[@]}"; do
  f=$(find "$photos" -name "${names[$i]}.jpg" | head -1)
  convert "$f" -filter Lanczos -resize "${sizes[$i]}!" -attenuate 0.25 +noise Gaussian -quality 92 "$work/s$i.jpg"
  for c in a b c; do cp "$work/s$i.jpg" "$work/p$i$c.jpg"; pics+=("$work/p$i$c.jpg"); done
done
mp=$(identify -format '%w %h\n' "${pics[@]}" | awk '{ s += $1 * $2 } END { printf "%.0f", s / 1e6 }')
echo "${#pics[@]} photographs, $mp megapixels in all, screen 1920x1080, $rounds rounds"

TIMEFORMAT='%R %U %S'  # bash's time: wall, user and system seconds
ours() { "$tool" --screen 1920x1080 -o "$work/ours.scr" "${pics[@]}" >/dev/null 2>&1; }
old() { "$earlier" --screen 1920x1080 -o "$work/old.scr" "${pics[@]}" >/dev/null 2>&1; }
magick() {
  for p in "${pics[@]}"; do
    convert "$p" -resize 1920x1080 -background black -gravity center -extent 1920x1080 -quality 80 "$work/m.jpg"
  done
}
best_ours=999999; best_old=999999; best_magick=999999
cpu_ours=999999; cpu_old=999999; cpu_magick=999999
for r in $(seq 1 "$rounds"); do
  for what in ours old magick; do
    [ "$what" = old ] && [ -z "$earlier" ] && continue
    load=$(cut -d' ' -f1 /proc/loadavg)
    { time "$what"; } 2>"$work/time"
    read -r t u s < <(tail -1 "$work/time")
    c=$(awk -v u="$u" -v s="$s" 'BEGIN { print u + s }')
    printf 'round %d %-7s %6.2f s  (processor %6.2f s, load %s)\n' "$r" "$what" "$t" "$c" "$load"
    eval "best=\$best_$what"
    awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }' && eval "best_$what=$t"
    eval "least=\$cpu_$what"
    awk -v t="$c" -v b="$least" 'BEGIN { exit !(t < b) }' && eval "cpu_$what=$c"
  done
done
awk -v o="$best_ours" -v m="$best_magick" 'BEGIN { printf "best: ours %.2f s, ImageMagick %.2f s: ImageMagick / ours = %.2f (target >= 5)\n", o, m, m / o }'
[ -z "$earlier" ] || awk -v o="$best_ours" -v e="$best_old" \
  'BEGIN { printf "best: earlier %.2f s: ours / earlier = %.3f (target <= 1.10)\n", e, o / e }'
awk -v o="$cpu_ours" -v m="$cpu_magick" -v e="$cpu_old" -v has="$earlier" 'BEGIN {
  printf "least processor time: ours %.2f s, ImageMagick %.2f s (%.2f times ours)", o, m, m / o
  if (has != "") printf ", earlier %.2f s (ours / earlier = %.3f)", e, o / e
  print "" }'
