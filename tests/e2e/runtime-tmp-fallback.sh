#!/usr/bin/env bash
# Without XDG_RUNTIME_DIR the runtime's folder is /tmp/nuvira-<uid>, a name that any local
# user can take first. Taken as a link, or as a folder of another user, it is refused and
# left alone; the saver says so on standard error, plays from a fresh folder of its own,
# ends with status 0 on SIGTERM and removes that folder. Runs with a private /tmp.
# usage: runtime-tmp-fallback.sh NUVIRA-BUILD
set -euo pipefail
. "$(dirname "$0")/runtime-lib.sh"
e2e_in_private_mounts "$@"
BUILD="$1"
# Our own files outside /tmp, which gets a tmpfs of its own below (the X server, started
# before that, stays reachable through its abstract socket).
export TMPDIR=/var/tmp
e2e_under_xvfb
e2e_setup
unset XDG_RUNTIME_DIR

convert -size 1280x1024 xc:'#d02020' "$WORK/red.jpg"
"$BUILD" --screen 1280x1024 --quit 3 --delay 2 --effects 1 -o "$WORK/red.scr" "$WORK/red.jpg" >/dev/null
mount -t tmpfs -o mode=1777 tmpfs /tmp || { echo "skipped: cannot mount a private /tmp"; exit "$E2E_SKIP"; }
xvfb_reachable || fail "the X server cannot be reached with a private /tmp"
taken="/tmp/nuvira-$(id -u)"

# plays_from_own_folder WHAT: the saver falls back, plays, ends with 0 and cleans up.
plays_from_own_folder() {
  local what="$1"
  start_saver "$WORK/red.scr"
  shows_within 15 640 512 "208,32,32" || fail "$what: the picture does not show (got $SEEN; $(cat "$WORK/saver.err"))"
  local own
  own=$(sed -n "s|^NUVIRA: .*; se usa en su lugar \(/tmp/nuvira-$(id -u)-[A-Za-z0-9]*\)/\$|\1|p" "$WORK/saver.err")
  [ -n "$own" ] || fail "$what: no word of a folder of its own on standard error: $(cat "$WORK/saver.err")"
  grep -q "$2" "$WORK/saver.err" || fail "$what: the refusal does not say '$2': $(cat "$WORK/saver.err")"
  [ "$(stat -c '%u %a %F' "$own")" = "$(id -u) 700 directory" ] || fail "$what: $own is $(stat -c '%u %a %F' "$own")"
  ls "$own"/copy-"$SAVER_PID"-*/fpics0.jpg >/dev/null 2>&1 || fail "$what: the picture is not in $own"
  kill -TERM "$SAVER_PID"
  end_status "$SAVER_PID" 10 || fail "$what: still running after SIGTERM"
  [ "$STATUS" -eq 0 ] || fail "$what: ended with status $STATUS"
  [ ! -e "$own" ] || fail "$what: its folder $own stayed"
  pass "$what: refused, said so, played from $own, ended with 0 and removed it"
}

ln -s /var "$taken"
plays_from_own_folder "a link at /tmp/nuvira-<uid>" "enlace"
[ "$(readlink "$taken")" = /var ] || fail "the link was touched"
rm "$taken"

mkdir -m 0755 "$taken"
chown nobody "$taken"
plays_from_own_folder "another user's /tmp/nuvira-<uid>" "pertenece a otro usuario"
[ "$(stat -c %U "$taken")" = nobody ] && [ -z "$(ls -A "$taken")" ] || fail "the other user's folder was touched"
# The private /tmp goes with the script's own mount namespace.
