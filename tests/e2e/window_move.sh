#!/usr/bin/env bash
# Moving the window by its face, as a person does it with a mouse: only a drag with the left
# button moves it; a drag with the right or middle button does not, nor does a click, however
# short, and none of them leaves the window stuck to the pointer or swallows the next click.
# Run on the bare X server and under openbox (E2E_WM=openbox), whose move is the one used there.
source "$(dirname "$0")/lib.sh"

start_xvfb
start_app
wid=$(main_window)
read -r x0 y0 _ _ <<<"$(window_geometry "$wid")"

# The window has not moved from (x, y), even after the pointer has gone on moving.
stays_at() { # x y what
  xdotool mousemove_relative -- 40 30 sleep 0.2 mousemove_relative -- 25 -20 sleep 0.3
  local x y
  read -r x y _ _ <<<"$(window_geometry "$wid")"
  [ "$x" = "$1" ] && [ "$y" = "$2" ] || fail "$3: the window moved to $x,$y from $1,$2"
}

# The next click still does what it should: 帮助和支持 (504,51) opens the menu, and Escape
# closes it again.
next_click_works() { # what
  click_at "$wid" 530 60
  local menu=
  for _ in $(seq 30); do
    menu=$(app_windows | grep -vx "$wid" | head -1 || true)
    [ -n "$menu" ] && break
    sleep 0.1
  done
  [ -n "$menu" ] || fail "$1: the next click was swallowed (no menu)"
  xdotool key Escape
  for _ in $(seq 30); do
    [ -z "$(app_windows | grep -vx "$wid" || true)" ] && return
    sleep 0.1
  done
  fail "$1: the menu did not close"
}

# Right and middle drags on the face (the title band at 200,30, where no control lies).
for button in 3 2; do
  xdotool mousemove --window "$wid" 200 30 sleep 0.2 mousedown "$button" sleep 0.2 \
    mousemove_relative -- 30 20 sleep 0.2 mousemove_relative -- 30 20 sleep 0.2 mouseup "$button" sleep 0.3
  stays_at "$x0" "$y0" "drag with button $button"
  next_click_works "drag with button $button"
  pass "a drag with button $button does not move the window"
done

# Clicks on the face: an ordinary one, and very short ones as they come over a remote
# desktop (press and release with nothing between them).
xdotool mousemove --window "$wid" 200 30 sleep 0.2 click 1 sleep 0.3
stays_at "$x0" "$y0" "click"
next_click_works "click"
xdotool mousemove --window "$wid" 200 30 sleep 0.2 mousedown 1 mouseup 1 sleep 0.3
stays_at "$x0" "$y0" "short click"
next_click_works "short click"
pass "clicks do not move the window"

# A left drag moves it by exactly as far as the pointer went.
xdotool mousemove --window "$wid" 200 30 sleep 0.2 mousedown 1 sleep 0.2 \
  mousemove_relative -- 20 15 sleep 0.2 mousemove_relative -- 30 25 sleep 0.2 mouseup 1 sleep 0.3
read -r x1 y1 _ _ <<<"$(window_geometry "$wid")"
[ "$x1" = $((x0 + 50)) ] && [ "$y1" = $((y0 + 40)) ] || fail "after the drag the window is at $x1,$y1, not $((x0 + 50)),$((y0 + 40))"
stays_at "$x1" "$y1" "after the drag"
next_click_works "after the drag"
pass "a left drag moved the window to $x1,$y1 and let go of it"

# A drag over at once (press, move, release with no pause): wherever the window ends, it is
# not left stuck to the pointer.
xdotool mousemove --window "$wid" 200 30 sleep 0.2 mousedown 1 mousemove_relative -- 30 20 mouseup 1 sleep 0.5
read -r x2 y2 _ _ <<<"$(window_geometry "$wid")"
stays_at "$x2" "$y2" "quick drag"
next_click_works "quick drag"
pass "a quick drag let go of the window at $x2,$y2"

click_at "$wid" 582 322
wait_app_exit 10
pass "closed"
