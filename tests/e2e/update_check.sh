#!/usr/bin/env bash
# The real program checks for an update from the menu: an nginx on port 80 of the program's
# own loopback serves a newer publication. Unsigned, or changed after signing, it is refused
# and nothing changes; signed with the key the program was built with, "检测更新" installs it:
# the packed files are replaced and system.ini holds the new version and step counts, also
# after the program has closed. What the window shows of it (the about box's version) is
# checked by the update check's own tests, which see what the window is told.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../common/nginx.sh"

# The build's sample key signs; a build with a publisher's key has no secret key to sign with.
if [ -z "${XH_UPDATE_SECKEY:-}" ]; then
  echo "skipped: the program is built with a publisher's key (XH_UPDATE_PUBKEY); no sample key to sign with"
  exit 77
fi

www=$E2E_TMP/www/zelmoc_/zelmoc_safety_try
mkdir -p "$www"
printf 'printf "new\\r\\n"\n' >"$E2E_TMP/Main.bat"
printf 'true\n' >"$E2E_TMP/XCACLS.vbs"
"$PACKER" "$E2E_TMP/Main.bat" "$www/System.dll"
"$PACKER" "$E2E_TMP/XCACLS.vbs" "$www/OutPut.dll"
printf 'ClientVersion=2030.01.01\r\nSteps=2,2,2,2,2,2\r\nSystemSha256=%s\r\nOutPutSha256=%s\r\n' \
  "$(sha256sum <"$www/System.dll" | cut -d' ' -f1)" "$(sha256sum <"$www/OutPut.dll" | cut -d' ' -f1)" \
  >"$E2E_TMP/Version.inf"
minisign -S -q -s "$XH_UPDATE_SECKEY" -m "$E2E_TMP/Version.inf" -x "$E2E_TMP/Version.inf.minisig"
write_nginx_conf "$E2E_TMP/nginx" "127.0.0.1:80=$E2E_TMP/www"
access_log=$E2E_TMP/nginx/logs/access.log
printf '[Config]\r\nClientVersion=2026.01.01\r\nSteps=1,1,1,1,1,1\r\nCommandDone=0,0,0,0,0,0\r\n' >"$PROG_DIR/system.ini"
echo "old" >"$PROG_DIR/System.dll"
echo "old" >"$PROG_DIR/OutPut.dll"
cp "$PROG_DIR/system.ini" "$E2E_TMP/system.ini.before"

start_xvfb
# nginx runs inside the program's namespaces (its own loopback), and ends with them.
start_app "/usr/sbin/nginx -p '$E2E_TMP/nginx' -c '$E2E_TMP/nginx/nginx.conf'"
wid=$(main_window)
read -r wx wy _ _ <<<"$(window_geometry "$wid")"

checks=0
# Opens the menu with 帮助和支持 and clicks 检测更新; returns once the program has asked for
# the signature (every check does, found or not), which is the last request of a refused one.
check_for_update() {
  # 帮助和支持 (imgHelp at 504,51, 78 x 18) opens the menu just right of it.
  click_at "$wid" 530 60
  local menu= w ww wh mx my mw mh
  for _ in $(seq 50); do
    for w in $(app_windows | grep -vx "$wid" || true); do
      read -r _ _ ww wh <<<"$(window_geometry "$w")"
      [ "$ww" -gt 40 ] && [ "$wh" -gt 40 ] && [ "$ww" -lt "$SCREEN_W" ] && { menu=$w; break; }
    done
    [ -n "$menu" ] && break
    sleep 0.1
  done
  [ -n "$menu" ] || fail "the menu did not open"
  read -r mx my mw mh <<<"$(window_geometry "$menu")"
  [ "$mx" = $((wx + 582)) ] && [ "$my" = $((wy + 51)) ] || fail "menu at $mx,$my, window at $wx,$wy"
  # Its fourth and last item is 检测更新.
  xdotool mousemove $((mx + mw / 2)) $((my + mh * 7 / 8)) sleep 0.2 click 1
  checks=$((checks + 1))
  for _ in $(seq 100); do
    [ "$(grep -c 'GET /zelmoc_/zelmoc_safety_try/Version.inf.minisig ' "$access_log" 2>/dev/null)" -ge "$checks" ] && return
    sleep 0.1
  done
  fail "check $checks did not ask for the signature: $(cat "$access_log" 2>/dev/null)"
}

expect_refused() { # what was served
  grep -q 'System.dll\|OutPut.dll' "$access_log" && fail "$1: packed files fetched: $(cat "$access_log")"
  cmp -s "$PROG_DIR/system.ini" "$E2E_TMP/system.ini.before" || fail "$1: system.ini changed: $(cat "$PROG_DIR/system.ini")"
  [ "$(cat "$PROG_DIR/System.dll")" = old ] && [ "$(cat "$PROG_DIR/OutPut.dll")" = old ] || fail "$1: packed files changed"
  pass "$1: refused, nothing changed"
}

# No signature beside the descriptor.
cp "$E2E_TMP/Version.inf" "$www/Version.inf"
check_for_update
expect_refused "unsigned publication"

# Signed, then one byte of the descriptor changed.
sed 's/ClientVersion=2030.01.01/ClientVersion=2030.01.02/' "$E2E_TMP/Version.inf" >"$www/Version.inf"
cp "$E2E_TMP/Version.inf.minisig" "$www/Version.inf.minisig"
check_for_update
expect_refused "publication changed after signing"

# As signed.
cp "$E2E_TMP/Version.inf" "$www/Version.inf"
check_for_update
for _ in $(seq 100); do grep -q "ClientVersion=2030.01.01" "$PROG_DIR/system.ini" && break; sleep 0.1; done
grep -q "ClientVersion=2030.01.01" "$PROG_DIR/system.ini" || fail "system.ini: $(cat "$PROG_DIR/system.ini")"
grep -q "Steps=2,2,2,2,2,2" "$PROG_DIR/system.ini" || fail "steps not recorded"
cmp -s "$PROG_DIR/System.dll" "$www/System.dll" && cmp -s "$PROG_DIR/OutPut.dll" "$www/OutPut.dll" \
  || fail "packed files not replaced"
pass "signed publication installed"
[ -n "${E2E_SCREENSHOT:-}" ] && screenshot "$E2E_SCREENSHOT"

click_at "$wid" 582 322
wait_app_exit 10
grep -q "ClientVersion=2030.01.01" "$PROG_DIR/system.ini" || fail "version lost at shut-down"
pass "closed with the new version kept"
