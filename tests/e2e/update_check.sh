#!/usr/bin/env bash
# The real program checks for an update from the menu: an nginx on port 80 of the program's
# own loopback serves a newer publication; "检测更新" installs it (packed files, version and
# step counts in system.ini), and the about box then shows the new version.
source "$(dirname "$0")/lib.sh"

www=$E2E_TMP/www/zelmoc_/zelmoc_safety_try
mkdir -p "$www" "$E2E_TMP/nginx/logs"
printf 'printf "new\\r\\n"\n' >"$E2E_TMP/Main.bat"
printf 'true\n' >"$E2E_TMP/XCACLS.vbs"
"$PACKER" "$E2E_TMP/Main.bat" "$www/System.dll"
"$PACKER" "$E2E_TMP/XCACLS.vbs" "$www/OutPut.dll"
printf 'ClientVersion=2030.01.01\r\nSteps=2,2,2,2,2,2\r\nSystemSha256=%s\r\nOutPutSha256=%s\r\n' \
  "$(sha256sum <"$www/System.dll" | cut -d' ' -f1)" "$(sha256sum <"$www/OutPut.dll" | cut -d' ' -f1)" >"$www/Version.inf"
cat >"$E2E_TMP/nginx/nginx.conf" <<CONF
worker_processes 1;
pid $E2E_TMP/nginx/nginx.pid;
error_log $E2E_TMP/nginx/logs/error.log;
user root;
events { worker_connections 16; }
http {
  access_log $E2E_TMP/nginx/logs/access.log;
  server { listen 127.0.0.1:80; root $E2E_TMP/www; }
}
CONF
printf '[Config]\r\nClientVersion=2026.01.01\r\nSteps=1,1,1,1,1,1\r\nCommandDone=0,0,0,0,0,0\r\n' >"$PROG_DIR/system.ini"
echo "old" >"$PROG_DIR/System.dll"
echo "old" >"$PROG_DIR/OutPut.dll"

start_xvfb
# nginx runs inside the program's namespaces (its own loopback), and ends with them.
start_app "/usr/sbin/nginx -p '$E2E_TMP/nginx' -c '$E2E_TMP/nginx/nginx.conf'"
wid=$(main_window)
read -r wx wy _ _ <<<"$(window_geometry "$wid")"

# 帮助和支持 (imgHelp at 504,51, 78 x 18) opens the menu just right of it.
click_at "$wid" 530 60
menu=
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
pass "menu opened at $mx,$my"

# Its fourth and last item is 检测更新.
xdotool mousemove $((mx + mw / 2)) $((my + mh * 7 / 8)) sleep 0.2 click 1
for _ in $(seq 100); do grep -q "ClientVersion=2030.01.01" "$PROG_DIR/system.ini" && break; sleep 0.1; done
grep -q "ClientVersion=2030.01.01" "$PROG_DIR/system.ini" || fail "system.ini: $(cat "$PROG_DIR/system.ini")"
grep -q "Steps=2,2,2,2,2,2" "$PROG_DIR/system.ini" || fail "steps not recorded"
cmp -s "$PROG_DIR/System.dll" "$www/System.dll" && cmp -s "$PROG_DIR/OutPut.dll" "$www/OutPut.dll" \
  || fail "packed files not replaced"
pass "update installed"
[ -n "${E2E_SCREENSHOT:-}" ] && screenshot "$E2E_SCREENSHOT"

click_at "$wid" 582 322
wait_app_exit 10
grep -q "ClientVersion=2030.01.01" "$PROG_DIR/system.ini" || fail "version lost at shut-down"
pass "closed with the new version kept"
