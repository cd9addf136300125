# What the saver benchmarks share, sourced by them after they set BUILD_DIR: the calling
# script is run again under a private 1280x720 Xvfb that never blanks; the savers get no
# audio device, the root opt-in for Flash where run as root (the movies then play
# unsandboxed, as the tests do), and a private runtime folder; WORK is a fresh folder
# with the Flash component of BUILD_DIR beside the savers built there, removed at the end
# with the saver PID, if running. Also brings runtime-lib.sh's process_tree and tree_kib.
if [ -z "${NUVIRA_SAVER_XVFB:-}" ]; then
  export NUVIRA_SAVER_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp -noreset -s 0 -dpms" bash "$0" "$@"
fi
unset QT_QPA_PLATFORM
export SDL_AUDIODRIVER=dummy
[ "$(id -u)" -ne 0 ] || export NUVIRA_FLASH_AS_ROOT=1
. "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/runtime-lib.sh"
WORK="$(mktemp -d)"
PID=""
trap '[ -n "$PID" ] && kill "$PID" 2>/dev/null; rm -rf "$WORK"' EXIT
export XDG_RUNTIME_DIR="$WORK/run"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
[ -f "$BUILD_DIR/flash/nuvira-flash/libnuvira-flash.so" ] || { echo "no Flash component in $BUILD_DIR/flash" >&2; exit 1; }
ln -s "$BUILD_DIR/flash/nuvira-flash" "$WORK/nuvira-flash"

# Ends the saver PID with SIGTERM; anything but status 0 ends the benchmark.
end_saver() {
  kill "$PID"
  wait "$PID" || { echo "the saver ended with status $? (a signal above 128)" >&2; exit 1; }
  PID=""
}
