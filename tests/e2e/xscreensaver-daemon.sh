#!/usr/bin/env bash
# The real daemon: Debian's xscreensaver, started on the test's own X server as an
# unprivileged user (it runs no saver as root: as root the test runs it as "nobody" with a
# private home), with the ~/.xscreensaver that "nuvira-build --install" writes. When it
# blanks, every monitor shows the saver's picture (two monitors on Xorg with the dummy
# driver when that can start, else one on Xvfb); when it unblanks, it ends the saver.
# usage: xscreensaver-daemon.sh NUVIRA-BUILD
set -euo pipefail
. "$(dirname "$0")/runtime-lib.sh"
BUILD="$1"
command -v xscreensaver >/dev/null || { echo "SKIP: xscreensaver is not installed"; exit "$E2E_SKIP"; }
e2e_setup
MONITORS=2
e2e_under_xorg_dummy || { MONITORS=1; e2e_under_xvfb; }
echo "running on $MONITORS monitor(s)"

# The daemon's user, and a home of its own that it can write; the saver lives there too.
USER_HOME="$(mktemp -d /tmp/nuvira-xss.XXXXXX)"
e2e_more_cleanup() { rm -rf "$USER_HOME"; }
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
mkdir -p "$USER_HOME/run"
convert -size 1280x1024 xc:'#d02020' -fill '#20d020' -draw 'rectangle 600,472 680,552' "$WORK/centre.jpg"
"$BUILD" --screen 1280x1024 --quit 4 --delay 2 --effects 1 -o "$USER_HOME/Playa.scr" "$WORK/centre.jpg" >/dev/null
[ "$(id -u)" -eq 0 ] && chown -R nobody:nogroup "$USER_HOME"
chmod 700 "$USER_HOME/run"

user_env=(env -i HOME="$USER_HOME" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$USER_HOME/run"
          SDL_AUDIODRIVER=dummy)
"${as_user[@]}" "${user_env[@]}" xscreensaver -no-splash -verbose >"$WORK/daemon.log" 2>&1 &
DAEMON_PID=$!
PIDS+=("$DAEMON_PID")
up=no
for _ in $(seq 100); do
  if "${as_user[@]}" "${user_env[@]}" xscreensaver-command -version >/dev/null 2>&1; then up=yes; break; fi
  sleep 0.1
done
[ "$up" = yes ] || fail "the daemon did not start: $(cat "$WORK/daemon.log")"

# Installed while the daemon runs: it is the host that --install chooses (it would choose
# the idle watcher on an X display without xscreensaver), and it re-reads the file itself.
HOME="$USER_HOME" XDG_CONFIG_HOME="$USER_HOME/.config" XDG_DATA_HOME="$USER_HOME/.local/share" "$BUILD" --install "$USER_HOME/Playa.scr" >"$WORK/install.out"
cat "$WORK/install.out"
grep -q "$USER_HOME/.xscreensaver: added \"NUVIRA Playa\"" "$WORK/install.out" || fail "--install did not add the entry"
# The entry runs a link to the saver whose path needs no quoting (the daemon's settings
# program looks its first word up as a file).
LINK="$(sed -n 's|^\(.*/nuvira/savers/Playa-[0-9a-f]*\.scr\): a link to .*|\1|p' "$WORK/install.out")"
[ -n "$LINK" ] && [ "$(readlink "$LINK")" = "$USER_HOME/Playa.scr" ] || fail "--install made no link to the saver"
grep -q "^[[:space:]]*\"NUVIRA Playa\"[[:space:]]*$LINK --root" "$USER_HOME/.xscreensaver" || fail "the entry does not run $LINK"
[ "$(id -u)" -eq 0 ] && chown -R nobody:nogroup "$USER_HOME"

"${as_user[@]}" "${user_env[@]}" xscreensaver-command -activate >/dev/null
saver_pids() { pgrep -f "^$LINK --root" || true; }
shows_within 20 640 512 "32,208,32" || fail "the daemon does not show the saver's picture (got $SEEN): $(cat "$WORK/daemon.log")"
if [ "$MONITORS" -eq 2 ]; then
  shows_within 5 1792 384 "32,208,32" || fail "the second monitor does not show the picture (got $SEEN)"
  # 1280 x 1024 fitted to 1024 x 768: 960 x 768 with black bars of 32 pixels.
  shows_within 3 1320 10 "208,32,32" || fail "the second monitor's picture does not reach its top (got $SEEN)"
  near "$(pixel 1290 384)" "0,0,0" 40 || fail "the second monitor's picture is not fitted to it"
fi
[ "$(saver_pids | wc -l)" -eq "$MONITORS" ] || fail "expected one saver per monitor: $(saver_pids | tr '\n' ' ')"
pass "xscreensaver shows the installed saver on $MONITORS monitor(s)"

# Still there after a while: the daemon's window never covers it.
sleep 3
shows_within 3 640 512 "32,208,32" || fail "the picture went away while the daemon blanked (got $SEEN)"

"${as_user[@]}" "${user_env[@]}" xscreensaver-command -deactivate >/dev/null
# The daemon fades the screen back (3 s by default) around stopping its savers.
for _ in $(seq 150); do
  [ -z "$(saver_pids)" ] && break
  sleep 0.1
done
[ -z "$(saver_pids)" ] ||
  fail "the savers did not end when the daemon unblanked; left: $(ps -o pid=,stat=,wchan=,etime= -p "$(saver_pids | paste -sd,)")
the daemon's last words: $(tail -8 "$WORK/daemon.log")"
# The daemon (verbose) reports savers that crash or fail ("unexpectedly terminated with
# SIGSEGV"); ours end with status 0 when it stops them (which it calls "exited abnormally
# with status 0").
! grep -F Playa.scr "$WORK/daemon.log" | grep -Ei 'unexpectedly|crash|status [1-9]|with sig' ||
  fail "the daemon saw a saver end badly: $(grep -F Playa.scr "$WORK/daemon.log")"
[ -z "$(find "$USER_HOME/run/nuvira" -mindepth 1 -maxdepth 1 -name 'copy-*')" ] || fail "the savers left their files"
pass "unblanking ends every saver, which leave no files behind"

"${as_user[@]}" "${user_env[@]}" xscreensaver-command -exit >/dev/null 2>&1 || true
HOME="$USER_HOME" XDG_CONFIG_HOME="$USER_HOME/.config" XDG_DATA_HOME="$USER_HOME/.local/share" "$BUILD" --uninstall "$USER_HOME/Playa.scr" >"$WORK/uninstall.out"
grep -q "took $LINK --root out of the programs list" "$WORK/uninstall.out" || fail "--uninstall: $(cat "$WORK/uninstall.out")"
[ ! -L "$LINK" ] || fail "--uninstall left the link"
pass "--uninstall takes the entry and its link out"
