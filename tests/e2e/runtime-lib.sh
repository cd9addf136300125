# Shared pieces of the runtime's end-to-end scripts. Source it; the caller sets BUILD
# (nuvira-build) before use. Every script runs on a private Xvfb with a 1280x1024 screen.

e2e_under_xvfb() {
  # usage: e2e_under_xvfb  - starts a private Xvfb and points DISPLAY at it.
  # The server picks a free display number itself (-displayfd), so runs in parallel
  # (ctest -j) never race for the same number as "xvfb-run -a" can. -noreset: by
  # default the server resets each time its last client leaves, and a program that
  # connects during that reset is refused ("could not connect to display").
  XVFB_DIR="$(mktemp -d)"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$XVFB_DIR/display" 2>"$XVFB_DIR/log" &
  XVFB_PID=$!
  trap 'e2e_cleanup' EXIT
  for _ in $(seq 100); do
    [ -s "$XVFB_DIR/display" ] && break
    sleep 0.1
  done
  [ -s "$XVFB_DIR/display" ] || { cat "$XVFB_DIR/log" >&2; echo "FAIL: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -1 "$XVFB_DIR/display")"
  # Wait until the server really takes connections (a loaded machine can be slow).
  for _ in $(seq 100); do
    xvfb_reachable && break
    sleep 0.1
  done
  xvfb_reachable || { cat "$XVFB_DIR/log" >&2; echo "FAIL: cannot reach Xvfb on $DISPLAY" >&2; exit 1; }
  # The runtime must talk to the X server, whatever the test runner chose.
  unset QT_QPA_PLATFORM
  export SDL_AUDIODRIVER=dummy
}

xvfb_reachable() { xdotool getmouselocation >/dev/null 2>&1; }

# forget_flash_component: the Flash savers started from now on find no component of the
# build tree. nuvira-build records its component for the user each time it runs (savers
# stored anywhere find it so), so this comes after the script's last build.
forget_flash_component() { rm -f "$XDG_DATA_HOME/nuvira/flash-component.ini"; }

# Exit code that makes ctest report a test as skipped (SKIP_RETURN_CODE).
E2E_SKIP=77

e2e_under_xorg_dummy() {
  # usage: e2e_under_xorg_dummy - starts Xorg with the dummy video driver, no hardware and
  # no input devices, with two monitors side by side: DUMMY0 1280x1024 at 0,0 (primary)
  # and DUMMY1 1024x768 at 1280,0. Points DISPLAY at it. Returns 1, having said why, when
  # Xorg cannot start here (it needs root for a configuration of its own).
  [ "$(id -u)" -eq 0 ] || { echo "Xorg with the dummy driver needs root here" >&2; return 1; }
  command -v Xorg >/dev/null || { echo "Xorg is not installed" >&2; return 1; }
  XVFB_DIR="$(mktemp -d)"
  mkdir "$XVFB_DIR/conf.d"
  cat >"$XVFB_DIR/xorg.conf" <<'CONF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 4096 2048
  EndSubSection
EndSection
CONF
  Xorg -displayfd 3 -config "$XVFB_DIR/xorg.conf" -configdir "$XVFB_DIR/conf.d" -logfile "$XVFB_DIR/xorg.log" \
    -noreset -nolisten tcp -s 0 -novtswitch -sharevts 3>"$XVFB_DIR/display" 2>"$XVFB_DIR/log" &
  XVFB_PID=$!
  trap 'e2e_cleanup' EXIT
  for _ in $(seq 100); do
    [ -s "$XVFB_DIR/display" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$XVFB_DIR/display" ]; then
    echo "Xorg did not start:" >&2
    grep -E '\(EE\)|Fatal' "$XVFB_DIR/xorg.log" "$XVFB_DIR/log" 2>/dev/null | head -20 >&2
    return 1
  fi
  export DISPLAY=":$(head -1 "$XVFB_DIR/display")"
  for _ in $(seq 100); do
    xvfb_reachable && break
    sleep 0.1
  done
  xrandr --addmode DUMMY1 1024x768 &&
    xrandr --output DUMMY0 --mode 1280x1024 --pos 0x0 --primary --output DUMMY1 --mode 1024x768 --right-of DUMMY0 ||
    { echo "xrandr could not set up two monitors" >&2; return 1; }
  [ "$(xrandr --listmonitors | sed -n 's/^Monitors: //p')" = 2 ] || { echo "not two monitors" >&2; return 1; }
  unset QT_QPA_PLATFORM
  export SDL_AUDIODRIVER=dummy
}

e2e_setup() {
  WORK="$(mktemp -d)"
  trap 'e2e_cleanup' EXIT
  # A private runtime folder: each running copy extracts into a folder of its own in
  # $WORK/run/nuvira/ (see copy_folders).
  export XDG_RUNTIME_DIR="$WORK/run"
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  EXTRACTED="$XDG_RUNTIME_DIR/nuvira"
  # A private data folder: the creator and nuvira-build record their Flash component there
  # for the savers, which the user's own record must not change.
  export XDG_DATA_HOME="$WORK/data"
  PIDS=()
  # Flash movies play as root only when asked for (Chromium's sandbox cannot run then);
  # the runs that check that refusal unset it.
  export NUVIRA_FLASH_AS_ROOT=1
}

# How each program a test started ended is checked: a crash on the way out (a signal the
# program did not ask for, a status other than the expected one) fails the test.
# CHECKED holds the programs of ours that were started; REAPED those already checked.
CHECKED=()
declare -A REAPED=()

# how_ended STATUS: "status N", or the signal behind a status above 128.
how_ended() {
  if [ "$1" -gt 128 ] && [ "$1" -lt 160 ]; then echo "signal $(kill -l $(($1 - 128))) (status $1)"; else echo "status $1"; fi
}

# expect_exit PID STATUS WHAT: waits for a program of ours that has ended or is ending
# and fails unless it ended with STATUS.
expect_exit() {
  local pid="$1" want="$2" what="$3" status=0
  wait "$pid" 2>/dev/null || status=$?
  REAPED[$pid]=1
  [ "$status" -eq "$want" ] || fail "$what ended with $(how_ended "$status"), expected status $want"
}

# end_foreign PID [USUAL...]: ends a program that is not ours (a compositor, a bus) and
# waits for it. Its end does not fail the test, but any status other than its usual ones
# (0 unless given) is reported.
end_foreign() {
  local pid="$1" status=0 usual
  shift
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || status=$?
  for usual in "${@:-0}"; do [ "$status" -ne "$usual" ] || return 0; done
  echo "note: process $pid (not ours) ended with $(how_ended "$status")" >&2
}

# check_started PID: the program started in the background (pid PID) is ours: its way
# of ending is checked at the latest when the test ends.
check_started() { CHECKED+=("$1"); PIDS+=("$1"); }

e2e_cleanup() {
  local outcome=$? p status late=""
  # Programs of ours still running are asked to end (SIGTERM, as a daemon does) and must
  # end with status 0; those that ended unobserved must have ended with 0 too.
  for p in ${CHECKED[@]+"${CHECKED[@]}"}; do
    [ -n "${REAPED[$p]:-}" ] && continue
    kill "$p" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$p" 2>/dev/null && { kill -9 "$p" 2>/dev/null || true; }
    status=0
    wait "$p" 2>/dev/null || status=$?
    REAPED[$p]=1
    [ "$status" -eq 0 ] || late+=" $p:$(how_ended "$status" | tr ' ' _)"
  done
  for p in ${PIDS[@]+"${PIDS[@]}"}; do
    [ -n "$p" ] && kill "$p" 2>/dev/null || true
  done
  # A script's own clean-up, when it has one.
  if declare -F e2e_more_cleanup >/dev/null; then e2e_more_cleanup || true; fi
  if [ -n "${XVFB_PID:-}" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    # The X server ends with status 0 on SIGTERM; anything else is reported as late ones are.
    status=0
    wait "$XVFB_PID" 2>/dev/null || status=$?
    [ "$status" -eq 0 ] || late+=" X-server:$(how_ended "$status" | tr ' ' _)"
    rm -rf "$XVFB_DIR"
  fi
  if [ -n "${WORK:-}" ]; then
    if [ -n "${KEEP_E2E:-}" ]; then echo "kept $WORK"; else rm -rf "$WORK"; fi
  fi
  if [ -n "$late" ]; then
    echo "FAIL: programs of the test ended badly at its end:$late" >&2
    exit 1
  fi
  exit "$outcome"
}

fail() {
  echo "FAIL: $*" >&2
  # The state of the private X server (Xvfb or Xorg), which most failures depend on.
  if [ -n "${XVFB_PID:-}" ]; then
    if kill -0 "$XVFB_PID" 2>/dev/null; then
      local reach=no
      xvfb_reachable && reach=yes
      echo "X server on $DISPLAY: running, reachable: $reach" >&2
    else
      echo "X server on $DISPLAY: no longer running" >&2
    fi
    sed 's/^/  X server: /' "$XVFB_DIR/log" >&2
  fi
  exit 1
}
pass() { echo "ok: $*"; }

# start_saver FILE [ARGS...]: starts it in the background, sets SAVER_PID.
start_saver() {
  "$@" >"$WORK/saver.out" 2>"$WORK/saver.err" &
  SAVER_PID=$!
  check_started "$SAVER_PID"
}

running() { kill -0 "$SAVER_PID" 2>/dev/null; }

# start_host [GEOMETRY]: a stand-in daemon window or preview pane from $HOST; sets
# HOST_PID, HOST_ID (its X11 window id in decimal) and HOST_WIN (the same in 0x hex).
# Each host writes a file of its own: the shell empties the file only in the child,
# after the fork, so a shared one could still show the previous host's id.
HOSTS_STARTED=0
start_host() {
  HOSTS_STARTED=$((HOSTS_STARTED + 1))
  local out="$WORK/host-$HOSTS_STARTED.out"
  "$HOST" "$@" >"$out" 2>/dev/null &
  HOST_PID=$!
  PIDS+=("$HOST_PID")
  HOST_ID=""
  for _ in $(seq 50); do
    HOST_ID=$(head -1 "$out" 2>/dev/null)
    [[ "$HOST_ID" =~ ^[0-9]+$ ]] && break
    sleep 0.1
  done
  [[ "$HOST_ID" =~ ^[0-9]+$ ]] || fail "the host window did not start"
  printf -v HOST_WIN '0x%x' "$HOST_ID"
}

# copy_folders [PID]: the extraction folders of running copies (of one process), one per line.
copy_folders() {
  local pid="${1:-}"
  find "$EXTRACTED" -mindepth 1 -maxdepth 1 -type d -name "copy-${pid:-*}-*" 2>/dev/null | sort
}

# ends_within SECONDS [STATUS]: true when the saver process has ended within that time;
# fails the test when it ended otherwise than with STATUS (0).
ends_within() {
  local tenths=$(( $1 * 10 ))
  for _ in $(seq "$tenths"); do
    running || { expect_exit "$SAVER_PID" "${2:-0}" "the saver ($SAVER_PID)"; return 0; }
    sleep 0.1
  done
  return 1
}

# pixel X Y: the screen's colour at a point, as "R,G,B".
pixel() {
  import -window root "$WORK/shot.png"
  convert "$WORK/shot.png" -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info:
}

# shows_within SECONDS X Y "R,G,B": polls the screen until the point has that colour
# (a loaded machine may paint late). Sets SEEN to the last colour read.
shows_within() {
  local end=$(( $(date +%s%N) + $1 * 1000000000 ))
  while :; do
    SEEN=$(pixel "$2" "$3")
    near "$SEEN" "$4" && return 0
    [ "$(date +%s%N)" -lt "$end" ] || return 1
    sleep 0.2
  done
}

# near "R,G,B" "R,G,B" [tolerance]: the two colours differ by at most tolerance per channel.
near() {
  local tol="${3:-24}"
  IFS=, read -r r1 g1 b1 <<<"$1"
  IFS=, read -r r2 g2 b2 <<<"$2"
  for d in $((r1 - r2)) $((g1 - g2)) $((b1 - b2)); do
    [ "${d#-}" -le "$tol" ] || return 1
  done
}

# inspect_sizes PACKAGE: the piece sizes of its trailer, one per line.
inspect_sizes() {
  "$BUILD" --inspect "$1" 2>/dev/null | sed -n 's/^sizes: //p' | tr ' ' '\n' | sed '/^$/d'
}

file_size() { stat -c %s "$1"; }

# swf FILE FRAMES RATE R G B: an uncompressed Flash movie header (550x400 stage, RATE
# whole frames per second) with a background colour and an end tag.
swf() {
  local path="$1" frames="$2" rate="$3" r="$4" g="$5" b="$6"
  local bits="10000" v i
  for v in 0 11000 0 8000; do
    for ((i = 15; i >= 0; i--)); do bits+=$(( (v >> i) & 1 )); done
  done
  while (( ${#bits} % 8 )); do bits+=0; done
  local hex=""
  for ((i = 0; i < ${#bits}; i += 8)); do hex+=$(printf '%02x' "$((2#${bits:i:8}))"); done
  le16() { printf '%02x%02x' $(( $1 & 255 )) $(( ($1 >> 8) & 255 )); }
  hex+=$(le16 $((rate * 256)))$(le16 "$frames")$(le16 $(( (9 << 6) | 3 )))
  hex+=$(printf '%02x%02x%02x' "$r" "$g" "$b")0000
  local len=$(( 8 + ${#hex} / 2 ))
  hex="4657530a"$(le16 $((len & 65535)))$(le16 $((len >> 16)))$hex  # "FWS", version 10
  local out="" j
  for ((j = 0; j < ${#hex}; j += 2)); do out+="\\x${hex:j:2}"; done
  printf "$out" >"$path"
}

# e2e_in_private_mounts ARGS...: runs the calling script again, with the same arguments,
# in a mount namespace of its own, so that what it mounts (a small tmpfs, a private /tmp)
# goes away with it and nobody else sees it. Exits with E2E_SKIP when that is not allowed.
e2e_in_private_mounts() {
  [ -n "${NUVIRA_E2E_PRIVATE_MOUNTS:-}" ] && return 0
  if ! unshare --mount --propagation private true 2>/dev/null; then
    echo "skipped: no mount namespace of our own here (needs root or user namespaces)"
    exit "$E2E_SKIP"
  fi
  NUVIRA_E2E_PRIVATE_MOUNTS=1 exec unshare --mount --propagation private bash "$0" "$@"
}

# end_status PID SECONDS: waits up to SECONDS for the started process to end and sets
# STATUS to its exit status (128 + n for a signal); false when it is still running.
end_status() {
  local pid="$1" tenths=$(( $2 * 10 ))
  for _ in $(seq "$tenths"); do
    if ! kill -0 "$pid" 2>/dev/null; then
      STATUS=0
      wait "$pid" || STATUS=$?
      REAPED[$pid]=1
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# busy_loops N: starts N busy loops at normal priority, their ids in BUSY_PIDS (also in
# PIDS, so that e2e_cleanup ends them).
busy_loops() {
  BUSY_PIDS=()
  for _ in $(seq "$1"); do
    ( while :; do :; done ) &
    BUSY_PIDS+=("$!")
    PIDS+=("$!")
  done
}

# lock_holder FILE: the process that holds the flock on FILE (from /proc/locks); empty
# when nobody does.
lock_holder() {
  local inode
  inode=$(stat -c %i "$1" 2>/dev/null) || return 0
  awk -v ino="$inode" '$2 == "FLOCK" { split($6, f, ":"); if (f[3] == ino) print $5 }' /proc/locks | head -1
}

# has_open PID NAME: the process has a file whose name ends with NAME open.
has_open() {
  ls -l "/proc/$1/fd" 2>/dev/null | grep -q -- "$2\$"
}

# process_tree PID: the process and every process below it, one id per line.
process_tree() {
  local c
  echo "$1"
  for c in $(cat /proc/"$1"/task/*/children 2>/dev/null); do process_tree "$c"; done
}

# flash_renderers PID: the web engine's renderer processes below PID, one id per line:
# forked by its zygote (they keep its command line, as its utility processes do) and
# with a compositor thread.
flash_renderers() {
  local p parent
  for p in $(process_tree "$1"); do
    parent=$(awk '{ print $4 }' "/proc/$p/stat" 2>/dev/null) || continue
    web_zygote "$parent" && web_zygote "$p" && grep -qx Compositor /proc/"$p"/task/*/comm 2>/dev/null && echo "$p"
  done
  return 0
}
web_zygote() { tr '\0' ' ' 2>/dev/null <"/proc/$1/cmdline" | grep -q -- '--type=zygote'; }

# tree_kib PID [FIELD]: FIELD (Pss by default, or Rss) of the process and all below it,
# summed from their smaps_rollup, in KiB.
tree_kib() {
  local total=0 p v
  for p in $(process_tree "$1"); do
    v=$(awk -v f="${2:-Pss}:" '$1 == f { print $2 }' /proc/"$p"/smaps_rollup 2>/dev/null || true)
    total=$((total + ${v:-0}))
  done
  echo "$total"
}

# e2e_flash_setup NUVIRA-BUILD MAKE-MOVIE COMPONENT-FOLDER: a private Xvfb and work
# folder for a Flash run; sets BUILD, MOVIE and COMPONENT, and puts the component beside
# the savers that will be built in $WORK.
e2e_flash_setup() {
  e2e_under_xvfb
  BUILD="$1"
  MOVIE="$2"
  COMPONENT="$3"
  e2e_setup
  ln -s "$COMPONENT" "$WORK/nuvira-flash"
}
