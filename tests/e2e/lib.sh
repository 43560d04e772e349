# Shared by the end-to-end tests: a private X server, with openbox managing its windows when
# E2E_WM=openbox (otherwise none), and the real program started from a temporary program
# directory inside private namespaces: a temporary directory mounted over the system
# directory, its own host name and /etc/hosts, its own loopback network, and its own process
# ids, so that its start-up cleanup sees no process but those of the test. The namespaces are
# held by a small init of their own; ending it ends everything inside.
# Usage: source lib.sh; XIUHENG=<path to the built executable> must be set.

set -euo pipefail

E2E_TMP=$(mktemp -d /tmp/xh-e2e.XXXXXX)
PROG_DIR=$E2E_TMP/prog
SYS_DIR=$E2E_TMP/sys
mkdir -p "$PROG_DIR" "$SYS_DIR"
XVFB_PID=
WM_PID=
NS_UNSHARE_PID=
NS_PID=
APP_PID=
SCREEN_W=1280
SCREEN_H=800

e2e_cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
  # Everything started inside the namespaces (the program, its batches, a test's server)
  # ends with their init.
  [ -n "$NS_PID" ] && kill -KILL "$NS_PID" 2>/dev/null || true
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null || true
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
  # -noreset: a program started again after the last one was killed finds the server as it was.
  Xvfb -displayfd 3 -screen 0 ${SCREEN_W}x${SCREEN_H}x24 -nolisten tcp -noreset 3>"$fifo" 2>"$E2E_TMP/xvfb.log" &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$fifo" ] && break
    sleep 0.1
  done
  [ -s "$fifo" ] || fail "Xvfb did not start"
  export DISPLAY=":$(tr -d '\n' <"$fifo")"
  case "${E2E_WM:-}" in
    "") ;;
    openbox) start_openbox ;;
    *) fail "unknown window manager: $E2E_WM" ;;
  esac
}

start_openbox() {
  HOME=$E2E_TMP openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
  WM_PID=$!
  # Ready once it has announced itself on the root window.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return
    sleep 0.1
  done
  cat "$E2E_TMP/openbox.log" >&2
  fail "openbox did not start"
}

# start_app [extra shell run inside the namespaces, the first time, before the program starts]
# A second start_app starts the program again in the same namespaces.
start_app() {
  local setup=${1:-true}
  [ -e "$PROG_DIR/xiuheng" ] || cp "$XIUHENG" "$PROG_DIR/xiuheng"
  if [ -z "$NS_PID" ]; then
    printf '127.0.0.1 localhost\n127.0.0.7 xh-e2e\n' >"$E2E_TMP/hosts"
    # The init: bash reaps whatever is orphaned inside, as an init must.
    unshare --mount --net --uts --pid --fork --mount-proc --propagation private sh -c "
      mount --bind '$SYS_DIR' /usr/local/sbin &&
      mount --bind '$E2E_TMP/hosts' /etc/hosts &&
      hostname xh-e2e && ip link set lo up && $setup &&
      exec bash -c 'while :; do sleep 3600 & wait \$!; done'" >"$E2E_TMP/init.log" 2>&1 &
    NS_UNSHARE_PID=$!
    for _ in $(seq 100); do
      NS_PID=$(pgrep -P "$NS_UNSHARE_PID" || true)
      [ -n "$NS_PID" ] && [ "$(readlink "/proc/$NS_PID/exe")" = /usr/bin/bash ] && break
      NS_PID=
      sleep 0.1
    done
    [ -n "$NS_PID" ] || { cat "$E2E_TMP/init.log" >&2; fail "the namespaces did not come up"; }
  fi
  nsenter --target "$NS_PID" --mount --net --uts --pid -- \
    sh -c "cd / && exec '$PROG_DIR/xiuheng'" >>"$E2E_TMP/app.log" 2>&1 &
  APP_PID=$!
}

# The one child of a process (as seen from here), waiting for it to be there.
child_of() { # pid what
  local pid=
  for _ in $(seq 50); do
    pid=$(pgrep -P "$1" || true)
    [ -n "$pid" ] && { echo "$pid"; return; }
    sleep 0.1
  done
  fail "$2 was not found"
}

# The program's process id as seen from here (APP_PID is nsenter, which waits for it).
app_process() { child_of "$APP_PID" "the program's process"; }

# Runs a command inside the program's namespaces, in the background; prints its process id
# as seen from here.
run_inside() { # command...
  nsenter --target "$NS_PID" --mount --net --uts --pid -- "$@" >/dev/null 2>&1 &
  child_of $! "$*, started inside the namespaces,"
}

# The program's visible windows (its own, not the window manager's), by window class.
app_windows() {
  xdotool search --onlyvisible --classname '^xiuheng$' 2>/dev/null || true
}

# The program's main window id, waiting for it to be mapped.
main_window() {
  local wid=
  for _ in $(seq 150); do
    for wid in $(app_windows); do
      [ "$(xdotool getwindowname "$wid" 2>/dev/null)" = '岫衡服务器安全加固' ] && { echo "$wid"; return; }
    done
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
