#!/usr/bin/env bash
# The real program: the window comes up 600 x 340 and centred, and the close button ends it
# with system.ini written back. (Moving it by its face: window_move.sh.)
source "$(dirname "$0")/lib.sh"

start_xvfb
printf '[Other]\r\nKeep=1\r\n[Config]\r\nClientVersion=2026.12.01\r\nSteps=1,2,3,4,5,6\r\nCommandDone=0,1,0,0,0,-1\r\n' >"$PROG_DIR/system.ini"
start_app
wid=$(main_window)

read -r x y w h <<<"$(window_geometry "$wid")"
[ "$w" = 600 ] && [ "$h" = 340 ] || fail "window is ${w}x${h}, expected 600x340"
[ "$x" = $(( (SCREEN_W - 600) / 2 )) ] && [ "$y" = $(( (SCREEN_H - 340) / 2 )) ] \
  || fail "window at $x,$y is not centred"
pass "600x340, centred at $x,$y"

[ -n "${E2E_SCREENSHOT:-}" ] && screenshot "$E2E_SCREENSHOT"

click_at "$wid" 582 322
wait_app_exit 10
pass "closed"

ini=$(tr -d '\r' <"$PROG_DIR/system.ini")
expected='[Other]
Keep=1
[Config]
ClientVersion=2026.12.01
Steps=1,2,3,4,5,6
CommandDone=0,1,0,0,0,-1'
[ "$ini" = "$expected" ] || fail "system.ini after closing: $ini"
pass "system.ini written back"
