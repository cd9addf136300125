#!/usr/bin/env bash
# The .deb that `cpack -G DEB` makes names the Debian packages it needs and, unpacked
# with dpkg -x into a scratch root, puts every file in its place: both programs, which
# work from there, the menu entry, the icons, the manual pages and the AppStream data.
# usage: package-deb.sh BUILD-FOLDER
set -euo pipefail
. "$(dirname "$0")/runtime-lib.sh"
BUILD_DIR="$1"
e2e_setup

(cd "$BUILD_DIR" && cpack -G DEB -B "$WORK/pkg" >"$WORK/cpack.log" 2>&1) || fail "cpack failed: $(tail -20 "$WORK/cpack.log")"
DEB=$(ls "$WORK"/pkg/nuvira_*.deb 2>/dev/null | head -1)
[ -n "$DEB" ] || fail "no nuvira_*.deb: $(ls "$WORK/pkg")"
pass "cpack made $(basename "$DEB")"

[ "$(dpkg-deb -f "$DEB" Package)" = nuvira ] || fail "the package is not named nuvira"
depends=$(dpkg-deb -f "$DEB" Depends)
for p in libqt6widgets6 libqt6gui6 libjpeg62-turbo libexif12 libsdl2-mixer-2.0-0 qt6-translations-l10n timgm6mb-soundfont; do
  grep -q "\b$p\b" <<<"$depends" || fail "Depends lacks $p: $depends"
done
pass "it depends on the Debian packages: $depends"

ROOT="$WORK/root"
dpkg -x "$DEB" "$ROOT"
for f in usr/bin/nuvira usr/bin/nuvira-build; do
  [ -x "$ROOT/$f" ] || fail "$f is missing or not executable"
done
for f in usr/share/applications/nuvira.desktop usr/share/metainfo/io.github.nuvira.Nuvira.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/nuvira.svg \
         usr/share/man/man1/nuvira.1.gz usr/share/man/man1/nuvira-build.1.gz; do
  [ -s "$ROOT/$f" ] || fail "$f is missing"
done
for size in 16 22 24 32 48 64 128 256; do
  icon="$ROOT/usr/share/icons/hicolor/${size}x${size}/apps/nuvira.png"
  [ "$(identify -format %wx%h "$icon" 2>/dev/null)" = "${size}x${size}" ] || fail "no ${size}x${size} icon"
done
leftovers=$(cd "$ROOT" && find . -type f | grep -v -e '^./usr/bin/' -e '^./usr/share/' -e '^./usr/lib/' || true)
[ -z "$leftovers" ] || fail "files outside /usr/bin, /usr/lib and /usr/share: $leftovers"
pass "every file is in its place"

grep -qx 'Exec=nuvira' "$ROOT/usr/share/applications/nuvira.desktop" || fail "the menu entry does not start nuvira"
grep -qx 'Icon=nuvira' "$ROOT/usr/share/applications/nuvira.desktop" || fail "the menu entry has no icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$ROOT/usr/share/applications/nuvira.desktop" || fail "the menu entry is not valid"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$ROOT/usr/share/metainfo/io.github.nuvira.Nuvira.metainfo.xml" >"$WORK/as.log" 2>&1 ||
    fail "the AppStream data is not valid: $(cat "$WORK/as.log")"
fi
for page in nuvira nuvira-build; do
  zcat "$ROOT/usr/share/man/man1/$page.1.gz" | head -1 | grep -q "^\.TH ${page^^} 1" || fail "$page.1 is no manual page"
  if command -v groff >/dev/null; then
    warnings=$(zcat "$ROOT/usr/share/man/man1/$page.1.gz" | groff -man -Tutf8 -ww -z 2>&1 || true)
    [ -z "$warnings" ] || fail "$page.1: $warnings"
  fi
done
pass "the menu entry, the AppStream data and the manual pages are valid"

# The unpacked command-line builder carries the runtime and builds a saver from there.
convert -size 300x200 xc:'#3060c0' "$WORK/azul.jpg"
QT_QPA_PLATFORM=offscreen "$ROOT/usr/bin/nuvira-build" --screen 320x240 -o "$WORK/azul.scr" "$WORK/azul.jpg" \
  >"$WORK/build.log" 2>&1 || fail "the unpacked nuvira-build failed: $(cat "$WORK/build.log")"
QT_QPA_PLATFORM=offscreen "$ROOT/usr/bin/nuvira-build" --inspect "$WORK/azul.scr" | grep -qx "file count: 1" ||
  fail "the saver built by the unpacked nuvira-build holds no picture"
pass "the unpacked nuvira-build builds a saver"
