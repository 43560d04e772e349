#!/usr/bin/env bash
# The real program runs an item: the packed scripts are unpacked into the system directory at
# start-up, a click runs Main.bat there with the item's number and a percent sign, and closing
# (also in the middle of a run, which waits for the batch) records the item as done and removes
# the scripts.
source "$(dirname "$0")/lib.sh"

cat >"$E2E_TMP/Main.bat" <<'BATCH'
echo "$0 $1 $(pwd)" >> /usr/local/sbin/ran.txt
printf 'first\r\n'
[ "$1" = "5%" ] && sleep 2
printf 'second\r\nthird\r\n'
echo "ended $1" >> /usr/local/sbin/ran.txt
BATCH
echo 'echo companion' >"$E2E_TMP/XCACLS.vbs"
"$PACKER" "$E2E_TMP/Main.bat" "$PROG_DIR/System.dll"
"$PACKER" "$E2E_TMP/XCACLS.vbs" "$PROG_DIR/OutPut.dll"
printf '[Config]\r\nClientVersion=1\r\nSteps=3,3,3,3,3,3\r\nCommandDone=0,0,0,0,0,0\r\n' >"$PROG_DIR/system.ini"

start_xvfb
start_app
wid=$(main_window)
cmp -s "$SYS_DIR/Main.bat" "$E2E_TMP/Main.bat" || fail "Main.bat not unpacked at start-up"
cmp -s "$SYS_DIR/XCACLS.vbs" "$E2E_TMP/XCACLS.vbs" || fail "XCACLS.vbs not unpacked at start-up"
pass "scripts unpacked at start-up"

# Item 3 (BtnLeft3 at 12,140).
click_at "$wid" 100 155
for _ in $(seq 100); do grep -q "ended 3%" "$SYS_DIR/ran.txt" 2>/dev/null && break; sleep 0.1; done
grep -qx "/usr/local/sbin/Main.bat 3% /usr/local/sbin" "$SYS_DIR/ran.txt" || fail "ran: $(cat "$SYS_DIR/ran.txt" 2>/dev/null)"
pass "item 3 ran Main.bat 3% in the system directory"
sleep 0.5
[ -n "${E2E_SCREENSHOT:-}" ] && screenshot "$E2E_SCREENSHOT"

# Item 5 (BtnLeft5 at 13,219) takes two seconds; close while it runs.
click_at "$wid" 100 235
for _ in $(seq 50); do grep -q "Main.bat 5%" "$SYS_DIR/ran.txt" 2>/dev/null && break; sleep 0.1; done
click_at "$wid" 582 322
sleep 0.5
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended before the running item"
app_windows | grep -qx "$wid" || fail "the window went away during the run"
pass "the window stays while the item runs"
wait_app_exit 15
grep -q "ended 5%" "$SYS_DIR/ran.txt" || fail "the batch did not run to its end"

grep -q "CommandDone=0,0,1,0,1,0" "$PROG_DIR/system.ini" || fail "system.ini: $(cat "$PROG_DIR/system.ini")"
[ ! -e "$SYS_DIR/Main.bat" ] && [ ! -e "$SYS_DIR/XCACLS.vbs" ] || fail "scripts left in the system directory"
pass "done flags recorded, scripts removed"
