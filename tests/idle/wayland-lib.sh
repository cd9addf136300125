# Headless Wayland compositors for the end-to-end runs. Source it after runtime-lib.sh and
# e2e_setup. Compositors refuse to run as root (sway) or need a user session: as root,
# the compositor and every client run as "nobody" with a private home (USER_HOME) that
# holds the files they need; otherwise as the caller.

# e2e_as_user_setup: USER_HOME, and AS_USER (the command prefix that runs as that user
# with a clean environment of the session: HOME, XDG_RUNTIME_DIR, PATH).
e2e_as_user_setup() {
  USER_HOME="$(mktemp -d /tmp/nuvira-wl.XXXXXX)"
  mkdir -p "$USER_HOME/run"
  chmod 700 "$USER_HOME/run"
  AS_USER=()
  if [ "$(id -u)" -eq 0 ]; then
    chown -R nobody:nogroup "$USER_HOME"
    chmod 755 "$USER_HOME"
    AS_USER=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  fi
  AS_USER+=(env -i HOME="$USER_HOME" PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$USER_HOME/run" SDL_AUDIODRIVER=dummy)
}

# user_file PATH: makes a file of the test readable by the session's user.
user_file() { [ "$(id -u)" -ne 0 ] || chown nobody:nogroup "$1"; }

# e2e_under_sway: starts sway headless with one 1280x720 output, HEADLESS-1. Sets
# SWAY_PID and WL (the AS_USER prefix plus WAYLAND_DISPLAY and SWAYSOCK). Returns 1,
# having said why, when sway is missing or cannot start.
e2e_under_sway() {
  command -v sway >/dev/null || { echo "sway is not installed" >&2; return 1; }
  e2e_as_user_setup
  printf '%s\n' 'output HEADLESS-1 mode 1280x720 position 0 0' 'default_border none' >"$USER_HOME/sway.conf"
  user_file "$USER_HOME/sway.conf"
  "${AS_USER[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$USER_HOME/sway.conf" >"$WORK/sway.log" 2>&1 &
  SWAY_PID=$!
  local sock=""
  for _ in $(seq 100); do
    sock=$(find "$USER_HOME/run" -maxdepth 1 -name 'sway-ipc.*.sock' 2>/dev/null | head -1)
    [ -n "$sock" ] && [ -S "$USER_HOME/run/wayland-1" ] && break
    kill -0 "$SWAY_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$sock" ] || [ ! -S "$USER_HOME/run/wayland-1" ]; then
    echo "sway did not start:" >&2
    tail -5 "$WORK/sway.log" >&2
    return 1
  fi
  WL=("${AS_USER[@]}" WAYLAND_DISPLAY=wayland-1 SWAYSOCK="$sock")
  unset QT_QPA_PLATFORM DISPLAY
}

# e2e_under_kwin: starts KWin on its virtual back-end with one 1280x720 output and a
# private session bus (KWin's scripting interface is on it). Sets KWIN_PID and WL (the
# AS_USER prefix plus WAYLAND_DISPLAY and DBUS_SESSION_BUS_ADDRESS). Returns 1, having said
# why, when KWin is missing or cannot start.
e2e_under_kwin() {
  command -v kwin_wayland >/dev/null || { echo "KWin is not installed" >&2; return 1; }
  e2e_as_user_setup
  # A copy without the file capability (CAP_SYS_RESOURCE) that the installed program carries:
  # where that capability is outside the bounding set (containers), exec refuses the original.
  cp /usr/bin/kwin_wayland "$USER_HOME/kwin_wayland"
  user_file "$USER_HOME/kwin_wayland"
  "${AS_USER[@]}" dbus-daemon --session --nofork --address="unix:path=$USER_HOME/run/bus" >"$WORK/kwin-bus.log" 2>&1 &
  KWIN_BUS_PID=$!
  for _ in $(seq 50); do [ -S "$USER_HOME/run/bus" ] && break; sleep 0.1; done
  WL=("${AS_USER[@]}" DBUS_SESSION_BUS_ADDRESS="unix:path=$USER_HOME/run/bus")
  "${WL[@]}" KWIN_COMPOSE=Q "$USER_HOME/kwin_wayland" --virtual --width 1280 --height 720 --socket wayland-kwin \
    --no-lockscreen --no-global-shortcuts >"$WORK/kwin.log" 2>&1 &
  KWIN_PID=$!
  for _ in $(seq 100); do
    [ -S "$USER_HOME/run/wayland-kwin" ] &&
      "${WL[@]}" gdbus introspect --session -d org.kde.KWin -o /Scripting >/dev/null 2>&1 && break
    kill -0 "$KWIN_PID" 2>/dev/null || break
    sleep 0.1
  done
  if ! "${WL[@]}" gdbus introspect --session -d org.kde.KWin -o /Scripting >/dev/null 2>&1; then
    echo "KWin did not start:" >&2
    tail -5 "$WORK/kwin.log" >&2
    return 1
  fi
  WL+=(WAYLAND_DISPLAY=wayland-kwin)
  unset QT_QPA_PLATFORM DISPLAY
}

# kwin_active_window: what KWin says of its active window, as "CLASS fullscreen=BOOL X,Y WxH"
# or "none" (a script run through KWin's scripting interface prints it to KWin's log).
kwin_active_window() {
  local mark="nuvira-active-$RANDOM$RANDOM"
  local script="$USER_HOME/$mark.js"
  printf '%s\n' 'var c = workspace.activeClient;' \
    "print(\"$mark \" + (c ? c.resourceClass + \" fullscreen=\" + c.fullScreen + \" \" + c.frameGeometry.x + \",\" +" \
    '  c.frameGeometry.y + " " + c.frameGeometry.width + "x" + c.frameGeometry.height : "none"));' >"$script"
  user_file "$script"
  "${WL[@]}" gdbus call --session -d org.kde.KWin -o /Scripting -m org.kde.kwin.Scripting.loadScript "$script" "$mark" >/dev/null &&
    "${WL[@]}" gdbus call --session -d org.kde.KWin -o /Scripting -m org.kde.kwin.Scripting.start >/dev/null || return 1
  for _ in $(seq 20); do
    grep -q "$mark" "$WORK/kwin.log" && break
    sleep 0.1
  done
  grep "$mark" "$WORK/kwin.log" | sed "s/.*$mark //"
}

# sway_second_output: adds HEADLESS-2, 1024x768, right of the first.
sway_second_output() {
  "${WL[@]}" swaymsg create_output >/dev/null &&
    "${WL[@]}" swaymsg output HEADLESS-2 mode 1024x768 position 1280 0 >/dev/null
}

# wl_pixel X Y: the colour at a point of the whole desktop (grim), as "R,G,B".
wl_pixel() {
  "${WL[@]}" grim "$USER_HOME/shot.png" 2>/dev/null || { echo "none"; return; }
  cp "$USER_HOME/shot.png" "$WORK/shot.png"
  convert "$WORK/shot.png" -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info:
}

# wl_shows_within SECONDS X Y "R,G,B": as shows_within, on the compositor's screen.
wl_shows_within() {
  local end=$(( $(date +%s%N) + $1 * 1000000000 ))
  while :; do
    SEEN=$(wl_pixel "$2" "$3")
    [ "$SEEN" != none ] && near "$SEEN" "$4" && return 0
    [ "$(date +%s%N)" -lt "$end" ] || return 1
    sleep 0.2
  done
}

# The compositor goes at the end, with the user's home. How a compositor or its bus ends is
# not ours to check, so it does not fail the test, but anything other than its usual end
# (status 0; KWin's 15 on SIGTERM) is reported. The watcher's and the savers' statuses are
# checked by each test.
wayland_cleanup() {
  if [ -n "${SWAY_PID:-}" ]; then end_foreign "$SWAY_PID"; fi
  if [ -n "${KWIN_PID:-}" ]; then end_foreign "$KWIN_PID" 0 15; fi
  if [ -n "${KWIN_BUS_PID:-}" ]; then end_foreign "$KWIN_BUS_PID"; fi
  [ -n "${USER_HOME:-}" ] && rm -rf "$USER_HOME"
}
