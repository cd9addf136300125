#!/usr/bin/env bash
# The .deb that `cpack -G DEB` makes names the Debian packages it needs and, unpacked
# with dpkg -x into a scratch root, puts every file in its place: both programs, which
# work from there, the Flash component (its plugin in a private library folder, its files
# under /usr/share/nuvira), the menu entry, the icons, the manual pages, the AppStream data,
# the copyright and the changelog. lintian finds nothing to report. A package for another
# prefix than the one the programs were built for is refused.
# usage: package-deb.sh BUILD-FOLDER
set -euo pipefail
. "$(dirname "$0")/runtime-lib.sh"
BUILD_DIR="$1"
e2e_setup

prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$BUILD_DIR/CMakeCache.txt")
if [ "$prefix" != /usr ]; then
  (cd "$BUILD_DIR" && cpack -G DEB -B "$WORK/pkg" >"$WORK/cpack.log" 2>&1) &&
    fail "cpack made a package of a build for $prefix"
  tr -s ' \n' ' ' <"$WORK/cpack.log" | grep -q "made from a build configured for /usr" || fail "cpack failed otherwise: $(tail -5 "$WORK/cpack.log")"
  echo "the build is for $prefix, whose package cpack refuses; packages are made from a build for /usr (scripts/build)"
  exit "$E2E_SKIP"
fi
(cd "$BUILD_DIR" && cpack -G DEB -B "$WORK/other" -D CPACK_PACKAGING_INSTALL_PREFIX=/opt/nuvira >"$WORK/cpack.log" 2>&1) &&
  fail "cpack made a package for /opt/nuvira from a build for /usr"
tr -s ' \n' ' ' <"$WORK/cpack.log" | grep -q "programs look for the Flash component under /usr" || fail "cpack failed otherwise: $(tail -5 "$WORK/cpack.log")"
pass "a package for another prefix than the build's is refused"

(cd "$BUILD_DIR" && cpack -G DEB -B "$WORK/pkg" >"$WORK/cpack.log" 2>&1) || fail "cpack failed: $(tail -20 "$WORK/cpack.log")"
DEB=$(ls "$WORK"/pkg/nuvira_*.deb 2>/dev/null | head -1)
[ -n "$DEB" ] || fail "no nuvira_*.deb: $(ls "$WORK/pkg")"
pass "cpack made $(basename "$DEB")"

[ "$(dpkg-deb -f "$DEB" Package)" = nuvira ] || fail "the package is not named nuvira"
depends=$(dpkg-deb -f "$DEB" Depends)
# The programs' libraries, the Flash plugin's (Qt WebEngine) and the sound font.
for p in libqt6widgets6 libjpeg62-turbo libexif12 libsdl2-mixer-2.0-0 libqt6webenginewidgets6 \
         'timgm6mb-soundfont | sf2-soundfont-gm'; do
  grep -q "\(^\|, \)$p\b" <<<"$depends" || fail "Depends lacks $p: $depends"
done
recommends=$(dpkg-deb -f "$DEB" Recommends)
[ "$recommends" = "qt6-translations-l10n, xscreensaver, qt6-wayland, fonts-dejavu-core" ] || fail "Recommends is: $recommends"
grep -q -e qt6-translations -e xscreensaver -e qt6-wayland -e fonts-dejavu <<<"$depends" && fail "what only helps is in Depends: $depends"
maintainer=$(dpkg-deb -f "$DEB" Maintainer)
[[ "$maintainer" =~ ^[^\<]+\ \<[^@]+@[a-z0-9.-]+\.[a-z]+\>$ ]] && [[ "$maintainer" != *localhost* ]] ||
  fail "Maintainer is no real address: $maintainer"
long=$(dpkg-deb -f "$DEB" Description | awk 'length > 80')
[ -z "$long" ] || fail "description lines longer than 80 columns: $long"
pass "it depends on the Debian packages: $depends; recommends $recommends"

# No maintainer scripts: the plugin's private folder needs no ldconfig.
dpkg-deb -e "$DEB" "$WORK/control"
scripts=$(cd "$WORK/control" && ls | grep -v -x -e control -e md5sums || true)
[ -z "$scripts" ] || fail "maintainer scripts in the package: $scripts"
pass "no maintainer scripts"

ROOT="$WORK/root"
dpkg -x "$DEB" "$ROOT"
for f in usr/bin/nuvira usr/bin/nuvira-build usr/bin/nuvira-idle; do
  [ -x "$ROOT/$f" ] || fail "$f is missing or not executable"
done
for f in usr/share/applications/nuvira.desktop usr/share/metainfo/io.github.nuvira.Nuvira.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/nuvira.svg \
         usr/share/man/man1/nuvira.1.gz usr/share/man/man1/nuvira-build.1.gz usr/share/man/man1/nuvira-idle.1.gz \
         usr/share/nuvira/flash/player.html usr/share/nuvira/flash/ruffle.js \
         usr/share/nuvira/flash/LICENSE_MIT usr/share/nuvira/flash/LICENSE_APACHE \
         usr/share/doc/nuvira/copyright usr/share/doc/nuvira/changelog.gz; do
  [ -s "$ROOT/$f" ] || fail "$f is missing"
done
for size in 16 22 24 32 48 64 128 256; do
  icon="$ROOT/usr/share/icons/hicolor/${size}x${size}/apps/nuvira.png"
  [ "$(identify -format %wx%h "$icon" 2>/dev/null)" = "${size}x${size}" ] || fail "no ${size}x${size} icon"
done
ls "$ROOT"/usr/share/nuvira/flash/*.wasm >/dev/null 2>&1 || fail "Ruffle's WebAssembly is not in /usr/share/nuvira/flash"
plugins=$(cd "$ROOT" && find . -name 'libnuvira-flash.so')
[[ "$plugins" =~ ^\./usr/lib/[a-z0-9_]+-linux-gnu[a-z0-9_]*/nuvira/libnuvira-flash\.so$ ]] ||
  fail "the Flash plugin is not (only) in the private library folder: $plugins"
leftovers=$(cd "$ROOT" && find . -type f | grep -v -e '^./usr/bin/' -e '^./usr/share/' -e "^${plugins}\$" || true)
[ -z "$leftovers" ] || fail "files outside /usr/bin, /usr/share and the plugin's folder: $leftovers"
pass "every file is in its place"

# Stripped, the compiler's notes too; Debian's hardening flags survive.
for f in usr/bin/nuvira usr/bin/nuvira-build usr/bin/nuvira-idle "$plugins"; do
  sections=$(readelf -S -W "$ROOT/$f")
  grep -q -e ' \.symtab ' -e ' \.comment ' -e ' \.debug_' <<<"$sections" && fail "$f is not stripped"
done
"$(dirname "$0")/../../scripts/check-hardening" "$BUILD_DIR" "$ROOT/usr/bin/nuvira" "$ROOT/usr/bin/nuvira-build" "$ROOT/usr/bin/nuvira-idle" \
  >"$WORK/hardening.log" 2>&1 || fail "the packaged programs are not hardened: $(cat "$WORK/hardening.log")"
pass "the programs and the plugin are stripped and hardened"

head -1 "$ROOT/usr/share/doc/nuvira/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not machine-readable"
for l in 'License: Expat' 'License: Expat or Apache-2.0'; do
  grep -qx "$l" "$ROOT/usr/share/doc/nuvira/copyright" || fail "the copyright file lacks '$l'"
done
zcat "$ROOT/usr/share/doc/nuvira/changelog.gz" | head -1 | grep -q "^nuvira ($(dpkg-deb -f "$DEB" Version)) " ||
  fail "the changelog does not start with this version"
grep -q '<project_license>MIT</project_license>' "$ROOT/usr/share/metainfo/io.github.nuvira.Nuvira.metainfo.xml" ||
  fail "the AppStream data does not say MIT"
pass "the copyright (MIT, Ruffle MIT or Apache-2.0), the changelog and the licence in the metadata"

if command -v lintian >/dev/null; then
  # Every tag, the pedantic and informational ones too; overrides are in the package.
  lintian --pedantic --display-info "$DEB" >"$WORK/lintian.log" 2>&1 || true
  tags=$(grep -E '^[EWIPX]: ' "$WORK/lintian.log" || true)
  [ -z "$tags" ] || fail "lintian: $tags"
  pass "lintian --pedantic reports nothing"
fi

grep -qx 'Exec=nuvira' "$ROOT/usr/share/applications/nuvira.desktop" || fail "the menu entry does not start nuvira"
grep -qx 'Icon=nuvira' "$ROOT/usr/share/applications/nuvira.desktop" || fail "the menu entry has no icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$ROOT/usr/share/applications/nuvira.desktop" || fail "the menu entry is not valid"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$ROOT/usr/share/metainfo/io.github.nuvira.Nuvira.metainfo.xml" >"$WORK/as.log" 2>&1 ||
    fail "the AppStream data is not valid: $(cat "$WORK/as.log")"
fi
for page in nuvira nuvira-build nuvira-idle; do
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
# The runtime at its head is stripped too.
sections=$(readelf -S -W "$WORK/azul.scr")
grep -q -e ' \.symtab ' -e ' \.comment ' <<<"$sections" && fail "the runtime in the saver is not stripped"
pass "the unpacked nuvira-build builds a saver headed by the stripped runtime ($(file_size "$WORK/azul.scr") bytes)"
