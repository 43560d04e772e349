#!/usr/bin/env bash
# The fleet playbook against three throwaway Debian 12 roots at once, through Ansible's
# chroot connection, with the sample publication served by nginx on the loopback of a
# private network namespace:
#   - a publication whose packed file does not match its digest, one without its signature,
#     one checked against another key, no key at all, and wrong choices, are refused before
#     any root is touched;
#   - apply on all three, one of them with /etc/sysctl.d read-only so that measures fail
#     there: that host alone ends failed, the others go on; the files the items write,
#     the recorded CommandDone, the per-host reports and the summary; no script left;
#   - --check (items 4 and 2) changes nothing in any root;
#   - restore puts every root back as it was before the apply.
# Needs root; exits 77 (skipped) otherwise.
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

src=$(cd "$(dirname "$0")/../.." && pwd)
source "$src/tests/common/nginx.sh"

if [ "${1-}" != inside ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: the fleet test needs root (private namespaces, chroot connections)"
    exit 77
  fi
  www=${XH_BUILD_DIR:?XH_BUILD_DIR must name the build directory}/www
  [ -f "$www/zelmoc_/zelmoc_safety_try/Version.inf.minisig" ] || fail "no signed sample publication in $www"
  [ -f "$XH_BUILD_DIR/sample-key/update.pub" ] || fail "the build has no sample update key"
  command -v ansible-playbook >/dev/null || fail "ansible-playbook is missing (scripts/deps installs ansible)"
  "$src/scripts/throwaway-root" build
  tmp=$(mktemp -d /tmp/xh-fleet.XXXXXX)
  trap 'rm -rf "$tmp"' EXIT
  "$src/scripts/throwaway-root" enter "$tmp/a" "$tmp/b" "$tmp/c" -- \
    bash "$0" inside "$tmp" "$www" "$XH_BUILD_DIR/sample-key/update.pub"
  exit
fi

# ---- inside the namespaces: XH_ROOTS holds the three roots ------------------------------
tmp=$2
www=$3
pubkey=$(sed -n 2p "$4") # the key the sample publication is signed with
read -r -a roots <<<"$XH_ROOTS"
hosts=(a b c)
declare -A root upper
for i in 0 1 2; do
  root[${hosts[$i]}]=${roots[$i]}
  upper[${hosts[$i]}]=${roots[$i]%/root}/upper
done

# Three update servers: the sample publication on port 80; on port 8081 the same publication
# with one byte of System.dll changed, so that its digest no longer matches; on port 8082
# the publication without its signature.
cp -a "$www" "$tmp/good"
cp -a "$www" "$tmp/bad"
cp -a "$www" "$tmp/unsigned"
pub=zelmoc_/zelmoc_safety_try
printf '\x01' | dd of="$tmp/bad/$pub/System.dll" bs=1 seek=100 conv=notrunc status=none
cmp -s "$tmp/good/$pub/System.dll" "$tmp/bad/$pub/System.dll" && fail "the damaged copy is not damaged"
rm "$tmp/unsigned/$pub/Version.inf.minisig"
# Another publisher's key.
minisign -G -f -W -p "$tmp/other.pub" -s "$tmp/other.key" </dev/null >/dev/null
other_key=$(sed -n 2p "$tmp/other.pub")
write_nginx_conf "$tmp/nginx" "127.0.0.1:80=$tmp/good" "127.0.0.1:8081=$tmp/bad" "127.0.0.1:8082=$tmp/unsigned"
/usr/sbin/nginx -p "$tmp/nginx" -c "$tmp/nginx/nginx.conf" # ends with the PID namespace

inventory=$tmp/inventory
{
  echo "[servers]"
  for h in "${hosts[@]}"; do
    echo "$h ansible_connection=community.general.chroot ansible_host=${root[$h]}"
  done
  echo "[all:vars]"
  echo "xiuheng_update_host=localhost"
  echo "xiuheng_update_pubkey=$pubkey"
  echo "ansible_python_interpreter=/usr/bin/python3"
  echo "ansible_become=false" # the chroot connection is root already
} >"$inventory"
export ANSIBLE_HOME=$tmp/ansible-home ANSIBLE_LOCAL_TEMP=$tmp/ansible-local ANSIBLE_NOCOLOR=1 \
  ANSIBLE_FORCE_COLOR=0 ANSIBLE_RETRY_FILES_ENABLED=0

# Steps of the publication: the line count of each item.
steps=$(tr -d '\r' <"$www/$pub/Version.inf" | sed -n 's/^Steps=//p')
IFS=, read -r -a step <<<"$steps"
[ "${#step[@]}" -ge 6 ] || fail "Steps of Version.inf: $steps"

# play NAME ARGS...: runs the playbook with its reports in $tmp/NAME; output in $tmp/NAME.log.
play() {
  local name=$1; shift
  set +e
  ansible-playbook -i "$inventory" -f 3 "$src/fleet/xiuheng.yml" -e report_dir="$tmp/$name" "$@" \
    >"$tmp/$name.log" 2>&1
  rc=$?
  set -e
}
# recap HOST: "ok=N changed=N unreachable=N failed=N ..." of the last run.
recap() { sed -n "s/^$1 *: //p" "$tmp/$last.log"; }
recap_field() { recap "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"; }

# The state of each root's files (scripts/throwaway-root state) into $tmp/NAME.HOST.
snapshot() { # NAME
  for h in "${hosts[@]}"; do "$src/scripts/throwaway-root" state "${root[$h]}" >"$tmp/$1.$h"; done
}
# same_state NAME WHAT [PATH...]: fails unless each root is as snapshot NAME found it,
# leaving out the paths given (what Ansible and the record of applied items keep there).
same_state() {
  local name=$1 what=$2 h p; shift 2
  local skip=(-e '^$')
  for p in "$@"; do skip+=(-e " \.$p\(/\| \|\$\)"); done
  for h in "${hosts[@]}"; do
    "$src/scripts/throwaway-root" state "${root[$h]}" >"$tmp/now.$h"
    diff <(grep -v "${skip[@]}" "$tmp/$name.$h") <(grep -v "${skip[@]}" "$tmp/now.$h") >&2 ||
      fail "$what: root $h changed"
  done
}
no_scripts_left() { # WHAT
  for h in "${hosts[@]}"; do
    local left
    left=$(find "${upper[$h]}" \( -name Main.bat -o -name XCACLS.vbs -o -path '*/tmp/xiuheng.*' \) -print)
    [ -z "$left" ] || fail "$1 left on $h: $left"
  done
}
command_done() { # HOST
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["CommandDone"])' \
    "${root[$1]}/etc/ansible/facts.d/xiuheng.fact"
}
# report_items REPORT MODE-WORDS: checks that each item section of a host report holds
# exactly Steps lines, each of the form STATUS：TEXT with a word of the mode; prints the
# item numbers found.
report_items() {
  awk -v words="$2" -v steps="${step[*]}" '
    BEGIN { split(steps, want, " "); n = split(words, w, "|") }
    /^== item / { item = $3; lines = 0; printf "%s ", item; next }
    /^-- / && item { if (lines != want[item]) { print "item " item ": " lines " lines" > "/dev/stderr"; bad = 1 } item = ""; next }
    item { lines++; ok = 0; for (i = 1; i <= n; i++) if (index($0, w[i]) == 1 && index($0, "：")) ok = 1
           if (!ok) { print "item " item ": " $0 > "/dev/stderr"; bad = 1 } }
    END { exit bad }' "$1"
}
# summary_row REPORT-DIR HOST ITEM: the summary row of one host and item.
summary_row() { awk -v h="$2" -v i="$3" '$1 == h && $2 == i' "$1/summary.txt"; }

snapshot fresh

# ---- refused before any host is touched --------------------------------------------------
while IFS='|' read -r name message args; do
  last=$name
  args=${args//OTHER_KEY/$other_key}
  # shellcheck disable=SC2086
  play "$name" $args
  [ "$rc" -ne 0 ] || fail "$name: the run was not refused"
  grep -q -- "$message" "$tmp/$name.log" || { cat "$tmp/$name.log" >&2; fail "$name: no '$message'"; }
  ! grep -q "PLAY \[Run the chosen items" "$tmp/$name.log" || fail "$name: the hosts' play started"
  same_state fresh "$name"
  [ -z "$(find "$tmp/$name" -name '*.txt' 2>/dev/null)" ] || fail "$name: reports written"
  pass "$name refused: $message"
done <<'CASES'
digest|System.dll: the file does not match its published SHA-256 digest|-e xiuheng_update_host=127.0.0.1:8081
unsigned|Version.inf.minisig: HTTP Error 404|-e xiuheng_update_host=127.0.0.1:8082
other-key|the publisher's signature is not valid|-e xiuheng_update_pubkey=OTHER_KEY
no-key|the inventory names no publisher's key|-e xiuheng_update_pubkey=
item|items: '7' is not an item number 1 to 6|-e items=1,7
dry-restore|mode=restore has no dry run|--check -e mode=restore
CASES

# ---- apply, with measures failing on c ---------------------------------------------------
mount --bind "${root[c]}/etc/sysctl.d" "${root[c]}/etc/sysctl.d"
mount -o remount,bind,ro "${root[c]}/etc/sysctl.d"
last=apply
play apply
[ "$rc" -eq 2 ] || { cat "$tmp/apply.log" >&2; fail "apply: exit code $rc, expected 2 (host c failed)"; }
for h in a b; do [ "$(recap_field $h failed)" = 0 ] || fail "apply: $h failed: $(recap $h)"; done
[ "$(recap_field c failed)" = 1 ] || fail "apply: c not marked failed: $(recap c)"
grep -q "fatal: \[c\]" "$tmp/apply.log" || fail "apply: no failure for c"
pass "apply: c failed, a and b did not ($(recap a))"

for h in a b c; do
  r=${root[$h]}
  for f in /etc/modprobe.d/xiuheng-filesystems.conf /etc/modprobe.d/xiuheng-protocols.conf \
           /etc/cron.d/xiuheng-daily-reboot; do
    [ -f "$r$f" ] || fail "apply: $h has no $f"
  done
  [ -d "$r/var/backups/xiuheng" ] || fail "apply: $h has no /var/backups/xiuheng"
  [ "$(command_done $h)" = 1,1,1,1,1,1 ] || fail "apply: $h CommandDone $(command_done $h)"
done
for h in a b; do
  for f in 99-xiuheng-components.conf 99-xiuheng-ddos.conf; do
    grep -q '^[a-z].* = ' "${root[$h]}/etc/sysctl.d/$f" || fail "apply: $h /etc/sysctl.d/$f"
  done
done
[ -z "$(ls "${root[c]}/etc/sysctl.d" | grep xiuheng)" ] || fail "apply: c wrote into a read-only /etc/sysctl.d"
grep -q '5 \* \* \*' "${root[a]}/etc/cron.d/xiuheng-daily-reboot" || fail "apply: the cron entry is not at 5:00"
no_scripts_left apply
pass "apply: the items' files are in place on a, b (and c but for /etc/sysctl.d); CommandDone 1,1,1,1,1,1"

for h in a b c; do
  [ "$(report_items "$tmp/apply/$h.txt" '已加固|已符合|跳过|失败')" = "1 2 3 4 5 6 " ] || fail "apply: report of $h"
done
grep -q '^result: ok$' "$tmp/apply/a.txt" || fail "apply: a's report does not say ok"
grep -q '^result: failed (items 4,5)$' "$tmp/apply/c.txt" || fail "apply: c's report: $(grep ^result "$tmp/apply/c.txt")"
grep -q '^失败：.*sysctl' "$tmp/apply/c.txt" || fail "apply: c's report has no failed line about /etc/sysctl.d"
head -1 "$tmp/apply/summary.txt" | grep -q '^host  *item  *lines  *已加固  *已符合  *跳过  *失败  *其他  *result$' \
  || fail "apply: summary header: $(head -1 "$tmp/apply/summary.txt")"
for h in a b c; do
  for i in 1 2 3 4 5 6; do
    row=$(summary_row "$tmp/apply" $h $i)
    read -r -a cell <<<"$row"
    [ "${cell[2]}" = "${step[$((i - 1))]}/${step[$((i - 1))]}" ] || fail "apply: summary row: $row"
    want=ok
    [ $h = c ] && { [ $i = 4 ] || [ $i = 5 ]; } && want=failed
    [ "${cell[8]}" = $want ] && [ $(( cell[3] + cell[4] + cell[5] + cell[6] )) = "${step[$((i - 1))]}" ] \
      && [ "${cell[7]}" = 0 ] || fail "apply: summary row: $row"
    [ $want = failed ] && [ "${cell[6]}" -eq 0 ] && fail "apply: no 失败 counted: $row"
  done
done
grep -q '^3 host(s): 2 ok, 1 failed (c)$' "$tmp/apply/summary.txt" || fail "apply: summary footer"
[ "$(summary_row "$tmp/apply" a 1 | awk '{ print $4 }')" -gt 0 ] || fail "apply: item 1 changed nothing on a"
pass "apply: reports of every host, Steps lines an item; summary marks c's items 4 and 5 failed"

# ---- --check changes nothing -------------------------------------------------------------
snapshot applied
last=check
play check --check -e items=4,2
[ "$rc" -eq 0 ] || { cat "$tmp/check.log" >&2; fail "check: exit code $rc"; }
same_state applied "--check"
no_scripts_left check
for h in a b; do [ "$(recap_field $h changed)" = 0 ] || fail "check: $h would change: $(recap $h)"; done
[ "$(recap_field c changed)" -gt 0 ] || fail "check: c would change nothing: $(recap c)"
for h in a b c; do
  [ "$(report_items "$tmp/check/$h.txt" '待加固|已符合|跳过|失败')" = "2 4 " ] || fail "check: report of $h"
  [ "$(command_done $h)" = 1,1,1,1,1,1 ] || fail "check: $h CommandDone $(command_done $h)"
done
[ "$(summary_row "$tmp/check" a 4 | awk '{ print $4 }')" = 0 ] || fail "check: a would change item 4"
[ "$(summary_row "$tmp/check" c 4 | awk '{ print $4 }')" -gt 0 ] || fail "check: c would not change item 4"
pass "check of items 4 and 2: no root changed; a and b compliant, c would change item 4"

# ---- restore -----------------------------------------------------------------------------
umount "${root[c]}/etc/sysctl.d"
last=restore
play restore -e mode=restore
[ "$rc" -eq 0 ] || { cat "$tmp/restore.log" >&2; fail "restore: exit code $rc"; }
for h in a b c; do
  [ "$(report_items "$tmp/restore/$h.txt" '已恢复|无需恢复|失败')" = "1 2 3 4 5 6 " ] || fail "restore: report of $h"
  [ "$(command_done $h)" = 0,0,0,0,0,0 ] || fail "restore: $h CommandDone $(command_done $h)"
done
same_state fresh "restore" /etc/ansible /root/.ansible
no_scripts_left restore
[ "$(summary_row "$tmp/restore" a 4 | awk '{ print $4 }')" -gt 0 ] || fail "restore: nothing restored of item 4 on a"
pass "restore: every root as it was before the apply; CommandDone 0,0,0,0,0,0"
