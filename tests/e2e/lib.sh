# Shared by the end-to-end tests: a private X server, and the real program started from a
# temporary program directory inside private namespaces (a temporary directory mounted over
# the system directory, its own host name and /etc/hosts, its own loopback network).
# Usage: source lib.sh; XIUHENG=<path to the built executable> must be set.

set -euo pipefail

E2E_TMP=$(mktemp -d /tmp/xh-e2e.XXXXXX)
PROG_DIR=$E2E_TMP/prog
SYS_DIR=$E2E_TMP/sys
mkdir -p "$PROG_DIR" "$SYS_DIR"
XVFB_PID=
APP_PID=
SCREEN_W=1280
SCREEN_H=800

e2e_cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
  # A server a test started inside the program's namespaces leaves a pid file here.
  local pidfile
  for pidfile in "$E2E_TMP"/*/*.pid; do
    [ -s "$pidfile" ] && kill "$(cat "$pidfile")" 2>/dev/null || true
  done
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

start_xvfb() {
  local fifo=$E2E_TMP/display
  : >"$fifo"
  Xvfb -displayfd 3 -screen 0 ${SCREEN_W}x${SCREEN_H}x24 -nolisten tcp 3>"$fifo" 2>"$E2E_TMP/xvfb.log" &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$fifo" ] && break
    sleep 0.1
  done
  [ -s "$fifo" ] || fail "Xvfb did not start"
  export DISPLAY=":$(tr -d '\n' <"$fifo")"
}

# start_app [extra shell run inside the namespaces before the program starts]
start_app() {
  local setup=${1:-true}
  cp "$XIUHENG" "$PROG_DIR/xiuheng"
  printf '127.0.0.1 localhost\n127.0.0.7 xh-e2e\n' >"$E2E_TMP/hosts"
  unshare --mount --net --uts --propagation private sh -c "
    mount --bind '$SYS_DIR' /usr/local/sbin &&
    mount --bind '$E2E_TMP/hosts' /etc/hosts &&
    hostname xh-e2e && ip link set lo up && $setup &&
    cd / && exec '$PROG_DIR/xiuheng'" >"$E2E_TMP/app.log" 2>&1 &
  APP_PID=$!
}

# The program's main window id, waiting for it to be mapped.
main_window() {
  local wid=
  for _ in $(seq 150); do
    wid=$(xdotool search --onlyvisible --pid "$APP_PID" --name '岫衡服务器安全加固' 2>/dev/null | head -1 || true)
    [ -n "$wid" ] && { echo "$wid"; return; }
    sleep 0.1
  done
  cat "$E2E_TMP/app.log" >&2
  fail "the main window did not appear"
}

# Prints "X Y W H" of a window.
window_geometry() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$X $Y $WIDTH $HEIGHT"
}

# Clicks at a point given in the window's client coordinates.
click_at() { # wid x y [button]
  xdotool mousemove --window "$1" "$2" "$3" sleep 0.1 click "${4:-1}"
}

wait_app_exit() { # seconds
  for _ in $(seq $(( ${1:-10} * 10 ))); do
    kill -0 "$APP_PID" 2>/dev/null || { wait "$APP_PID" 2>/dev/null || true; APP_PID=; return 0; }
    sleep 0.1
  done
  fail "the program did not end"
}

screenshot() { # file.png
  import -window root "$1"
}
