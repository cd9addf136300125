#!/usr/bin/env bash
# Peak memory and CPU time of opening (and playing for 0.3 s) hostile MIDI files with the
# media player, as the runtime does: tempo floods of 64 MB and 8 MB (the largest MIDI
# file taken) and 8 MB of the densest events, two bytes each. Target: under 300 MB and
# 1 s of CPU each; files above 8 MB are refused at once. (Program changes in running
# status, delta 0: the synthesizer's worst case per byte.)
# Usage: bench/media/memory.sh [build-dir]
set -euo pipefail
build="${1:-build}"
tool="$build/bench/media/open_music"
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
# One track: `head`, then `event` repeated to `bytes`, then the end of the track.
midi() { # out bytes event head (perl strings)
  perl -e 'my ($ev, $head) = (eval $ARGV[2], eval($ARGV[3] // "\"\"")); my $n = int(($ARGV[1] - 40) / length $ev);
    my $body = $head . $ev x $n . "\0\xff\x2f\0";
    open my $o, ">:raw", $ARGV[0] or die;
    print $o "MThd", pack("NnnnA4N", 6, 0, 1, 480, "MTrk", length $body), $body' "$@"
}
midi "$work/tempo-64mb.mid" $((64 << 20)) '"\x01\xff\x51\x03\x07\xa1\x20\x01\xff\x51\x03\x03\xd0\x90"'
midi "$work/tempo-8mb.mid" $((8 << 20)) '"\x01\xff\x51\x03\x07\xa1\x20\x01\xff\x51\x03\x03\xd0\x90"'
midi "$work/dense-8mb.mid" $((8 << 20)) '"\x00\x02"' '"\x00\xc0\x01"'
printf '%-16s %10s %9s %6s  %s\n' file bytes "peak MiB" "cpu s" outcome
for f in tempo-64mb.mid tempo-8mb.mid dense-8mb.mid; do
  out=$( { SDL_AUDIODRIVER=dummy /usr/bin/time -f 'TIME %M %U %S' "$tool" "$work/$f" 300; } 2>&1 || true)
  read -r kib user sys < <(grep '^TIME' <<<"$out" | cut -d' ' -f2-)
  printf '%-16s %10d %9d %6.2f  %s\n' "$f" "$(stat -c %s "$work/$f")" $((kib / 1024)) \
    "$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')" "$(grep -v '^TIME\|^Command' <<<"$out" | sed "s|$work/||g" | head -1)"
done
