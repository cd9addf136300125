#!/usr/bin/env bash
# Frames of every effect, kept as a reference and compared byte for byte after a change.
#
#   bench/effects/frames-check.sh BUILD-DIR REF-DIR record [--png]   writes the reference
#   bench/effects/frames-check.sh BUILD-DIR REF-DIR [--png]          compares with it
#
# The checksums of effect-digest (all effects, frames alone and whole transitions on one and
# on two screen bitmaps, steps 4 and 7) at 320x200, 641x479 and 1920x1080; with --png also
# the pictures of effect-frame (progress 0, 10, 33, 50, 77, 100 at the two smaller sizes, 50
# at 1920x1080) and of effect-sheet. The input pictures are made once into REF-DIR/in.
# Ends with status 1 when any frame differs.
set -euo pipefail
TOOLS="$(cd "$1" && pwd)/effects/tools"
REF="$2"
shift 2
record=0 png=0
for a in "$@"; do
  case "$a" in
    record) record=1 ;;
    --png) png=1 ;;
    *) echo "unknown argument $a" >&2; exit 2 ;;
  esac
done
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
SIZES=(320x200 641x479 1920x1080)
mkdir -p "$REF/in"
for s in "${SIZES[@]}"; do
  [ -f "$REF/in/old-$s.png" ] || convert -seed 1 -size "$s" plasma:fractal -blur 0x1 -depth 8 "$REF/in/old-$s.png"
  [ -f "$REF/in/new-$s.png" ] || convert -seed 2 -size "$s" plasma:fractal -blur 0x1 -modulate 100,130 -depth 8 "$REF/in/new-$s.png"
done

OUT="$REF"
if [ "$record" = 0 ]; then
  OUT="$(mktemp -d "$REF/check.XXXXXX")"
  trap 'rm -rf "$OUT"' EXIT
fi
for s in "${SIZES[@]}"; do
  for step in 4 7; do
    "$TOOLS/effect-digest" --step "$step" "$REF/in/old-$s.png" "$REF/in/new-$s.png" >"$OUT/digest-$s-$step.txt"
  done
done
if [ "$png" = 1 ]; then
  mkdir -p "$OUT/png"
  for s in "${SIZES[@]}"; do
    progresses=(0 10 33 50 77 100)
    [ "$s" = 1920x1080 ] && progresses=(50)
    for n in $(seq 1 150); do
      for p in "${progresses[@]}"; do
        "$TOOLS/effect-frame" --style "$n" --progress "$p" "$REF/in/old-$s.png" "$REF/in/new-$s.png" \
          "$OUT/png/$s-$n-$p.png"
      done
    done
  done
  "$TOOLS/effect-sheet" "$REF/in/old-641x479.png" "$REF/in/new-641x479.png" "$OUT/png/sheet.png"
fi
[ "$record" = 1 ] && { echo "reference written to $REF"; exit 0; }

status=0
for f in "$OUT"/digest-*.txt; do
  if ! diff -q "$REF/${f##*/}" "$f" >/dev/null; then
    echo "differs: ${f##*/}"
    diff "$REF/${f##*/}" "$f" | grep '^>' | head -20
    status=1
  fi
done
if [ "$png" = 1 ]; then
  for f in "$OUT"/png/*.png; do
    cmp -s "$REF/png/${f##*/}" "$f" || { echo "differs: png/${f##*/}"; status=1; }
  done
fi
[ "$status" = 0 ] && echo "all frames identical"
exit "$status"
