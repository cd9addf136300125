#!/usr/bin/env bash
# How close the prepared pictures come to a Lanczos reduction of the photograph: for each
# photo (Debian's mate-backgrounds photographs, those under 12 megapixels enlarged with
# a little grain so they keep fine detail), the reference is ImageMagick's -resize
# (Lanczos) to the fitted size, centred on the black screen canvas, without JPEG loss.
# Against it, within the picture's rectangle: our builder's prepared JPEG, ImageMagick's
# own q80 JPEG of the reference, and a nearest-pixel stretch (-sample, what preparation
# did before) at q80. Prints PSNR (dB) and SSIM of each, and whether ours is at least as
# good as ImageMagick's q80 (SSIM within 0.005, or better).
# Usage: bench/builder/prepare-quality.sh [build-dir] [WIDTHxHEIGHT]   (needs mate-backgrounds)
set -euo pipefail
build="${1:-build}"
screen="${2:-1920x1080}"
tool="$build/bench/builder/picture_quality"
photos=/usr/share/backgrounds/mate
[ -x "$tool" ] || { echo "build $tool first" >&2; exit 2; }
[ -d "$photos" ] || { echo "install mate-backgrounds (scripts/setup)" >&2; exit 2; }
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
W=${screen%x*}; H=${screen#*x}

# The set: the large photograph as it is, the others enlarged to about 20 megapixels.
convert "$photos/abstract/Elephants_5640x3172.jpg" -quality 92 "$work/elephants.jpg"
for name in Storm RainDrops Blinds Dune Wood TwoWings LadyBird GreenMeadow; do
  f=$(find "$photos" -name "$name.jpg" | head -1)
  convert "$f" -filter Lanczos -resize 5600x4200 -attenuate 0.25 +noise Gaussian -quality 92 \
    "$work/$(tr '[:upper:]' '[:lower:]' <<<"$name").jpg"
done

printf '%-12s %11s %9s | %-15s | %-15s | %-15s | %s\n' photo size fitted "ours PSNR SSIM" "IM q80" "nearest q80" "ours >= IM q80"
all=ok
for src in "$work"/*.jpg; do
  name=$(basename "$src" .jpg)
  read -r w h < <(identify -format '%w %h\n' "$src" | head -1)
  # The fitted size and place, by the builder's integer arithmetic.
  if [ "$h" -le "$H" ] && [ "$w" -le "$W" ]; then dw=$w; dh=$h
  elif [ $((w * H)) -gt $((h * W)) ]; then dw=$W; dh=$((h * W / w))
  else dh=$H; dw=$((w * H / h)); fi
  left=$(((W - dw) / 2)); top=$(((H - dh) / 2))
  canvas=(-background black -extent "${W}x${H}-${left}-${top}")
  convert "$src" -filter Lanczos -resize "${dw}x${dh}!" "${canvas[@]}" "$work/$name.ref.png"
  convert "$work/$name.ref.png" -quality 80 "$work/$name.magick.jpg"
  convert "$src" -sample "${dw}x${dh}!" "${canvas[@]}" -quality 80 "$work/$name.sample.jpg"
  "$tool" prepare "$src" "$screen" "$work/$name.ours.jpg"
  rect=("$left" "$top" "$dw" "$dh")
  read -r op os < <("$tool" compare "$work/$name.ref.png" "$work/$name.ours.jpg" "${rect[@]}")
  read -r mp ms < <("$tool" compare "$work/$name.ref.png" "$work/$name.magick.jpg" "${rect[@]}")
  read -r sp ss < <("$tool" compare "$work/$name.ref.png" "$work/$name.sample.jpg" "${rect[@]}")
  verdict=$(awk -v o="$os" -v m="$ms" 'BEGIN { print (o >= m - 0.005) ? "yes" : "NO" }')
  [ "$verdict" = yes ] || all=NO
  printf '%-12s %11s %9s | %6.2f  %.4f | %6.2f  %.4f | %6.2f  %.4f | %s\n' "$name" "${w}x${h}" "${dw}x${dh}" \
    "$op" "$os" "$mp" "$ms" "$sp" "$ss" "$verdict"
done
echo "every photo at least as good as ImageMagick's q80: $all"
