#!/usr/bin/env bash
# The real program and what its batches start: the stop button (中断操作) ends the running batch
# together with everything it started; and when the program is killed in the middle of a run,
# its next start ends what is left of that run, and nothing else: not a shell the test started
# beside it.
source "$(dirname "$0")/lib.sh"

# Each item's batch leaves a sleep of its own length (300 + item) in the background and waits.
cat >"$E2E_TMP/Main.bat" <<'BATCH'
n=${1%\%}
printf 'started %s\r\n' "$n"
sleep $((300 + n)) &
echo "$n" >> /usr/local/sbin/started.txt
wait
BATCH
echo 'true' >"$E2E_TMP/XCACLS.vbs"
"$PACKER" "$E2E_TMP/Main.bat" "$PROG_DIR/System.dll"
"$PACKER" "$E2E_TMP/XCACLS.vbs" "$PROG_DIR/OutPut.dll"
printf '[Config]\r\nClientVersion=1\r\nSteps=3,3,3,3,3,3\r\nCommandDone=0,0,0,0,0,0\r\n' >"$PROG_DIR/system.ini"

# Process ids (as seen from here) of the processes inside the namespaces whose command line
# matches.
inside() { pgrep --ns "$NS_PID" --nslist pid -f "$1" || true; }
wait_started() { # item
  for _ in $(seq 100); do
    [ -n "$(inside "^sleep $((300 + $1))\$")" ] && grep -qx "$1" "$SYS_DIR/started.txt" 2>/dev/null && return
    sleep 0.1
  done
  fail "item $1's batch did not start"
}
gone() { # pattern what
  for _ in $(seq 100); do
    [ -z "$(inside "$1")" ] && return
    sleep 0.1
  done
  fail "$2 is still running: $(inside "$1")"
}

start_xvfb
start_app
wid=$(main_window)

# Item 1 (BtnLeft1 at 12,60), then the stop button (BtnStop at 17,312).
click_at "$wid" 100 75
wait_started 1
batch=$(inside 'Main.bat 1%')
[ -n "$batch" ] || fail "no batch for item 1"
click_at "$wid" 29 321
gone '^sleep 301$' "the sleep item 1's batch started"
gone 'Main.bat 1%' "item 1's batch"
pass "stop ended item 1's batch and the sleep it started"

# Item 2 (BtnLeft2 at 12,100); the program is killed while it runs.
click_at "$wid" 100 115
wait_started 2
kill -KILL "$(app_process)"
wait "$APP_PID" 2>/dev/null || true
for _ in $(seq 50); do app_windows | grep -qx "$wid" || break; sleep 0.1; done
[ -n "$(inside '^sleep 302$')" ] && [ -n "$(inside 'Main.bat 2%')" ] || fail "nothing was left of item 2's run"
pass "killed during item 2: its batch and sleep live on"

# A shell of the test's own, beside the leftovers, then the next start.
run_inside sh -c 'sleep 399; :' >/dev/null
for _ in $(seq 50); do [ -n "$(inside '^sleep 399$')" ] && break; sleep 0.1; done
start_app
wid=$(main_window)
gone '^sleep 302$' "the sleep left from item 2's run"
gone 'Main.bat 2%' "the batch left from item 2's run"
[ -n "$(inside '^sh -c sleep 399; :$')" ] && [ -n "$(inside '^sleep 399$')" ] \
  || fail "the start-up ended the test's own shell"
pass "the next start ended what was left of the run, and nothing else"

click_at "$wid" 582 322
wait_app_exit 10
grep -q "CommandDone=1,0,0,0,0,0" "$PROG_DIR/system.ini" || fail "system.ini: $(cat "$PROG_DIR/system.ini")"
pass "closed; the stopped item counts as run"
