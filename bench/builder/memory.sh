#!/usr/bin/env bash
# Peak memory of nuvira-build for a package of 40 pictures against packages of 1 picture
# and of as many as it prepares at once (4000x3000 JPEGs prepared for 1920x1080). Prints
# the three and the ratio of the last two. Then the peak memory and time of single
# hostile or very large source files (see below).
# Usage: bench/builder/memory.sh [build-dir]
set -euo pipefail
build="${1:-build}"
tool="$build/cli/nuvira-build"
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
convert -size 4000x3000 plasma:fractal -quality 90 "$work/src.jpg"
pics=(); for i in $(seq 1 40); do cp "$work/src.jpg" "$work/p$i.jpg"; pics+=("$work/p$i.jpg"); done
peak() { /usr/bin/time -f '%M' "$tool" --screen 1920x1080 -o "$work/out" "$@" 2>&1 >/dev/null | tail -1; }
# The build prepares as many pictures at once as there are processors, at most 4: the
# peak of 40 pictures is set against the peak of that many, which it must not outgrow.
workers=$(nproc); [ "$workers" -le 4 ] || workers=4
one=$(peak "${pics[0]}")
atOnce=$(peak "${pics[@]:0:$workers}")
forty=$(peak "${pics[@]}")
awk -v a="$one" -v w="$workers" -v c="$atOnce" -v b="$forty" 'BEGIN {
  printf "peak RSS: 1 picture %d KiB, %d at once %d KiB, 40 pictures %d KiB; 40 / %d at once %.3f (target <= 1.2)\n", a, w, c, b, w, b / c }'

# Hostile and very large source files, one build each: peak RSS, wall time and outcome.
# Targets: every build under 1 GiB; every bomb refused, with its cause, within 2 s; the
# 100-megapixel photographs (baseline and progressive) built; cut short, built from what
# decodes within the whole photograph's memory and time.
# A small real JPEG whose frame header is made to declare N x N.
declare_size() { # in out N
  perl -e 'local $/; open my $f, "<:raw", $ARGV[0] or die; my $d = <$f>; my $i = 2;
    while ($i + 9 < length $d) { my (undef, $m, $len) = unpack("CCn", substr($d, $i, 4));
      if ($m == 0xC0 || $m == 0xC2) { substr($d, $i + 5, 4) = pack("nn", $ARGV[2], $ARGV[2]); last }
      $i += 2 + $len }
    open my $o, ">:raw", $ARGV[1] or die; print $o $d' "$@"
}
convert -size 8x8 xc:gray -strip -quality 30 "$work/b8.jpg"
convert -size 8x8 xc:gray -strip -quality 30 -interlace JPEG "$work/p8.jpg"
declare_size "$work/b8.jpg" "$work/bomb-baseline.jpg" 65500
declare_size "$work/p8.jpg" "$work/bomb-progressive.jpg" 65500
declare_size "$work/b8.jpg" "$work/cut-baseline-13000.jpg" 13000
# An 8-bit run-length BMP and a GIF declaring 16000 x 16000, their data ending at once.
perl -e 'my ($w, $h) = (16000, 16000); my $pal = "\0" x 1024; my $off = 54 + 1024;
  print pack("A2VvvV", "BM", $off + 2, 0, 0, $off), pack("VVVvvVVVVVV", 40, $w, $h, 1, 8, 1, 2, 2835, 2835, 256, 0), $pal, "\0\1"' \
  > "$work/bomb.bmp"
perl -e 'print "GIF89a", pack("vvCCC", 16000, 16000, 0x80, 0, 0), "\xff\0\0\0\0\0", ",", pack("vvvvC", 0, 0, 1, 1, 0),
  "\x02\x02\x44\x01\0;"' > "$work/bomb.gif"
# 100-megapixel photographs: plasma with noise, enlarged (ImageMagick's default policy
# allows 1 GiB of pixel cache, too little to make noise at full size), baseline 4:2:0
# and progressive.
convert -size 1500x1050 plasma:fractal -attenuate 0.5 +noise Gaussian -sample 12000x8400! -quality 85 "$work/photo100.jpg"
convert "$work/photo100.jpg" -interlace JPEG -quality 85 "$work/photo100-progressive.jpg"
# The same photographs cut short by a tenth of their bytes: the baseline one loses its
# bottom rows, the progressive one its last scans.
for f in photo100 photo100-progressive; do
  head -c $(($(stat -c %s "$work/$f.jpg") * 9 / 10)) "$work/$f.jpg" >"$work/$f-cut.jpg"
done

printf '%-28s %10s %9s %7s  %s\n' file bytes "peak MiB" "wall s" outcome
for f in bomb-baseline.jpg bomb-progressive.jpg cut-baseline-13000.jpg bomb.bmp bomb.gif photo100.jpg photo100-progressive.jpg \
  photo100-cut.jpg photo100-progressive-cut.jpg; do
  out=$( { /usr/bin/time -f 'TIME %M %e' "$tool" --screen 1920x1080 -o "$work/out" "$work/$f" >/dev/null; } 2>&1 || true)
  read -r kib wall < <(grep '^TIME' <<<"$out" | cut -d' ' -f2-)
  cause=$(grep -v '^TIME\|^Command\|Proceso\|XDG_RUNTIME\|qt.gui' <<<"$out" | sed "s|$work/||g" | head -1 || true)
  printf '%-28s %10d %9d %7s  %s\n' "$f" "$(stat -c %s "$work/$f")" $((kib / 1024)) "$wall" "${cause:-built}"
done
