#!/usr/bin/env bash
# The published batch, run for real, but only inside throwaway Debian 12 roots in private
# namespaces (scripts/throwaway-root): never on the machine that runs the tests.
#
# Three copies of the root:
#   fresh    Debian as debootstrap leaves it: per item, check changes nothing, apply leaves
#            the state of the table below, a second apply changes nothing, restore brings
#            the root back byte for byte; the line count of every mode is the item's Steps.
#   risky    a root with the faults an operator meets (an open /etc/shadow, a world-writable
#            folder, an open home, telnet in inetd.conf, SYN cookies off in sysctl.conf, an
#            administrator's own unit file) and an ordinary user: the faults mended, the
#            others left alone, a failing measure reported while the rest go on.
#   systemd  /run/systemd/system present and a stand-in systemctl that records its calls:
#            services are stopped and started again, the daily restart is a timer.
# Exit 77 (skipped) when not root.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
tr_root=$src/scripts/throwaway-root

if [ "${1-}" != --inside ]; then
    if [ "$(id -u)" != 0 ]; then
        echo "SKIP: the batch runs only in throwaway roots, which need root (private namespaces)"
        exit 77
    fi
    work=$(mktemp -d /tmp/xh-batch.XXXXXX)
    trap 'rm -rf "$work"' EXIT
    "$tr_root" enter "$work/fresh" "$work/risky" "$work/systemd" -- bash "$0" --inside
    exit $?
fi

read -r fresh risky sysd <<<"$XH_ROOTS"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { # DESCRIPTION COMMAND...
    local what=$1
    shift
    "$@" || fail "$what"
}

mapfile -t steps < <(sed -n 's/^Steps=//p' "$src/publication/scripts/system.ini" | tr -d '\r' | tr , '\n')
[ "${#steps[@]}" = 6 ] || { echo "FAIL: no six Steps in system.ini"; exit 1; }

for r in $XH_ROOTS; do
    mkdir -p "$r/tmp/xh"
    cp "$src/publication/scripts/Main.bat" "$src/publication/scripts/XCACLS.vbs" "$r/tmp/xh/"
done

# batch ROOT ARGS...: runs the batch in ROOT; sets out (lines without CR) and rc, and checks
# that every line ends in CR LF and starts with a state word.
batch() {
    local r=$1
    shift
    local raw
    raw=$(chroot "$r" sh /tmp/xh/Main.bat "$@"; echo "rc=$?")
    rc=${raw##*rc=}
    raw=${raw%rc=*}
    out=$(printf '%s' "$raw" | tr -d '\r')
    if [ -n "$raw" ] && [ "$(printf '%s' "$raw" | grep -c $'\r$')" != "$(printf '%s' "$raw" | wc -l)" ]; then
        fail "$* in ${r##*/}: a line without CR LF"
    fi
    local bad
    bad=$(printf '%s\n' "$out" | grep -Ev '^(已加固|已符合|跳过|失败|待加固|已恢复|无需恢复)(（重启后生效）)?：.' | grep -v '^用法' | grep -v '^$')
    [ -z "$bad" ] || fail "$* in ${r##*/}: lines without a state word: $bad"
}
lines() { [ -z "$out" ] && echo 0 || printf '%s\n' "$out" | wc -l; }
count_of() { printf '%s\n' "$out" | grep -c "^$1" || true; }
has_line() { printf '%s\n' "$out" | grep -q -- "$1"; }

state() { "$tr_root" state "$1"; }
net_state() { sysctl -a --pattern '^net\.(ipv4|ipv6)\.' 2>/dev/null | grep -v -e '\.stable_secret' -e 'base_reachable_time' | sort; }
same_state() { # DESCRIPTION ROOT BEFORE-FILE
    local now
    now=$(mktemp)
    { state "$2"; net_state; } >"$now"
    if ! cmp -s "$3" "$now"; then
        fail "$1"
        diff "$3" "$now" | head -20
    fi
    rm -f "$now"
}
snapshot() { { state "$1"; net_state; } >"$2"; }

mode_of() { stat -c %a "$1"; }
owner_of() { stat -c %U:%G "$1"; }
link_of() { readlink "$1"; }
file_has() { grep -qF -- "$2" "$1"; }

# ---- fresh root: every item through every mode ------------------------------------------

# The state each item leaves in a fresh Debian root.
expect_item() { # ITEM ROOT
    local r=$2
    case $1 in
        1)
            check "crontab 0600" [ "$(mode_of "$r/etc/crontab")" = 600 ]
            check "sshd_config 0600" [ "$(mode_of "$r/etc/ssh/sshd_config")" = 600 ]
            check "shadow not opened up" [ "$(mode_of "$r/etc/shadow")" = 640 ]
            check "issue holds the warning" file_has "$r/etc/issue" "Authorized access only"
            check "issue.net names no system" bash -c "! grep -qi debian '$r/etc/issue.net'"
            ;;
        2)
            for d in cron.d cron.hourly cron.daily cron.weekly cron.monthly cron.yearly; do
                check "/etc/$d 0700" [ "$(mode_of "$r/etc/$d")" = 700 ]
            done
            check "/etc/sudoers.d 0750" [ "$(mode_of "$r/etc/sudoers.d")" = 750 ]
            check "/tmp keeps its sticky bit" [ "$(mode_of "$r/tmp")" = 1777 ]
            ;;
        3)
            for u in avahi-daemon.service avahi-daemon.socket rpcbind.service rpcbind.socket; do
                check "$u masked" [ "$(link_of "$r/etc/systemd/system/$u")" = /dev/null ]
            done
            check "ssh still enabled" [ -L "$r/etc/systemd/system/multi-user.target.wants/ssh.service" ]
            check "ssh not masked" [ ! -e "$r/etc/systemd/system/ssh.service" ]
            check "cron not masked" [ ! -e "$r/etc/systemd/system/cron.service" ]
            ;;
        4)
            check "usb-storage kept from loading" file_has "$r/etc/modprobe.d/xiuheng-usb-storage.conf" "install usb-storage /bin/false"
            check "sctp kept from loading" file_has "$r/etc/modprobe.d/xiuheng-protocols.conf" "install sctp /bin/true"
            check "cramfs kept from loading" file_has "$r/etc/modprobe.d/xiuheng-filesystems.conf" "install cramfs /bin/false"
            check "hard core limit" file_has "$r/etc/security/limits.d/99-xiuheng-coredump.conf" "* hard core 0"
            check "systemd coredump off" file_has "$r/etc/systemd/coredump.conf.d/99-xiuheng.conf" "Storage=none"
            check "PASS_MAX_DAYS 365" grep -Eq '^PASS_MAX_DAYS[[:space:]]+365$' "$r/etc/login.defs"
            check "UMASK 027" grep -Eq '^UMASK[[:space:]]+027$' "$r/etc/login.defs"
            check "SHA rounds" grep -Eq '^SHA_CRYPT_MIN_ROUNDS[[:space:]]+5000$' "$r/etc/login.defs"
            check "login.defs keeps its other lines" grep -Eq '^ENCRYPT_METHOD SHA512$' "$r/etc/login.defs"
            check "login.defs keeps its mode" [ "$(mode_of "$r/etc/login.defs")" = 644 ]
            ;;
        5)
            local f=$r/etc/sysctl.d/99-xiuheng-ddos.conf
            check "redirects off in the settings file" file_has "$f" "net.ipv4.conf.all.accept_redirects = 0"
            check "martians logged in the settings file" file_has "$f" "net.ipv4.conf.default.log_martians = 1"
            check "redirects off now" [ "$(cat /proc/sys/net/ipv4/conf/all/accept_redirects)" = 0 ]
            check "redirects off on lo now" [ "$(cat /proc/sys/net/ipv4/conf/lo/accept_redirects)" = 0 ]
            check "strict rp_filter now" [ "$(cat /proc/sys/net/ipv4/conf/all/rp_filter)" = 1 ]
            check "SYN+ACK retries now" [ "$(cat /proc/sys/net/ipv4/tcp_synack_retries)" -le 2 ]
            check "SYN backlog now" [ "$(cat /proc/sys/net/ipv4/tcp_max_syn_backlog)" -ge 4096 ]
            check "never forwarding" [ "$(cat /proc/sys/net/ipv4/ip_forward)" = 0 ]
            ;;
        6)
            check "daily restart entry" file_has "$r/etc/cron.d/xiuheng-daily-reboot" "0 5 * * * root /sbin/shutdown -r now"
            check "daily restart entry 0600" [ "$(mode_of "$r/etc/cron.d/xiuheng-daily-reboot")" = 600 ]
            ;;
    esac
}

s0=$(mktemp) s1=$(mktemp)
for item in 1 2 3 4 5 6; do
    n=${steps[item - 1]}
    snapshot "$fresh" "$s0"

    batch "$fresh" check "$item%"
    check "item $item check: $n lines, got $(lines)" [ "$(lines)" = "$n" ]
    check "item $item check: exit 0" [ "$rc" = 0 ]
    same_state "item $item: check changed the root" "$fresh" "$s0"

    batch "$fresh" "$item%"
    check "item $item apply: $n lines, got $(lines)" [ "$(lines)" = "$n" ]
    check "item $item apply: exit 0" [ "$rc" = 0 ]
    check "item $item apply: no failure" [ "$(count_of 失败)" = 0 ]
    first=$out
    expect_item "$item" "$fresh"
    [ "$(count_of 已加固)" -gt 0 ] || fail "item $item apply changed nothing in a fresh root"
    snapshot "$fresh" "$s1"

    batch "$fresh" "$item%"
    check "item $item second apply: $n lines" [ "$(lines)" = "$n" ]
    check "item $item second apply: nothing changed" [ "$(count_of 已加固)" = 0 ]
    # Each measure the first run made is compliant now.
    changed_now=$(printf '%s\n' "$first" | grep -n '^已加固' | cut -d: -f1)
    for ln in $changed_now; do
        printf '%s\n' "$out" | sed -n "${ln}p" | grep -q '^已符合' ||
            fail "item $item line $ln not 已符合 after a second apply: $(printf '%s\n' "$out" | sed -n "${ln}p")"
    done
    same_state "item $item: a second apply changed the root" "$fresh" "$s1"

    batch "$fresh" check "$item%"
    check "item $item check after apply: nothing left to do" [ "$(count_of 待加固)" = 0 ]

    batch "$fresh" restore "$item%"
    check "item $item restore: $n lines" [ "$(lines)" = "$n" ]
    check "item $item restore: exit 0" [ "$rc" = 0 ]
    check "item $item restore: something restored" [ "$(count_of 已恢复)" -gt 0 ]
    same_state "item $item: restore did not bring the root back" "$fresh" "$s0"
    check "item $item: backup folder removed" [ ! -e "$fresh/var/backups/xiuheng" ]

    batch "$fresh" restore "$item%"
    check "item $item second restore: nothing to do" [ "$(count_of 无需恢复)" = "$n" ]
done

# Usage, an ordinary user, a missing helper.
for arg in 7% 0% % abc ""; do
    batch "$fresh" "$arg"
    check "'$arg': one line" [ "$(lines)" = 1 ]
    check "'$arg': usage" has_line 用法
    check "'$arg': exit 2" [ "$rc" = 2 ]
done
snapshot "$fresh" "$s0"
out=$(chroot --userspec=65534:65534 "$fresh" sh /tmp/xh/Main.bat 1% | tr -d '\r')
check "ordinary user: ${steps[0]} lines of 失败" [ "$(count_of '失败：.*需要管理员权限')" = "${steps[0]}" ]
out=$(chroot --userspec=65534:65534 "$fresh" sh /tmp/xh/Main.bat check 2% | tr -d '\r')
check "ordinary user check: ${steps[1]} lines" [ "$(lines)" = "${steps[1]}" ]
same_state "an ordinary user's run changed the root" "$fresh" "$s0"
mv "$fresh/tmp/xh/XCACLS.vbs" "$fresh/tmp/xh/XCACLS.off"
batch "$fresh" 1%
check "without XCACLS.vbs: ${steps[0]} lines" [ "$(lines)" = "${steps[0]}" ]
check "without XCACLS.vbs: the helper named" has_line '失败：.*XCACLS.vbs'
check "without XCACLS.vbs: exit 1" [ "$rc" = 1 ]
check "without XCACLS.vbs: the banner still written" file_has "$fresh/etc/issue" "Authorized access only"
mv "$fresh/tmp/xh/XCACLS.off" "$fresh/tmp/xh/XCACLS.vbs"
batch "$fresh" restore 1%
same_state "restore after a run without the helper" "$fresh" "$s0"

# ---- risky root: faults mended, the rest left alone ---------------------------------------

r=$risky
chmod 644 "$r/etc/shadow"
mkdir -p "$r/srv/drop" "$r/srv/Open Space" && chmod 777 "$r/srv/drop" "$r/srv/Open Space"
chroot "$r" useradd -m -s /bin/bash ops
chmod 755 "$r/home/ops"
mkdir -p "$r/var/lib/websvc" && chmod 755 "$r/var/lib/websvc"
chroot "$r" useradd -d /var/lib/websvc -s /bin/bash websvc
echo 'telnet		stream	tcp	nowait	root	/usr/sbin/tcpd	/usr/sbin/in.telnetd' >>"$r/etc/inetd.conf"
echo 'net.ipv4.tcp_syncookies = 0' >>"$r/etc/sysctl.conf"
echo 0 >/proc/sys/net/ipv4/tcp_syncookies
printf 'Authorised users only. All activity is monitored.\n' >"$r/etc/issue"
printf '[Service]\nExecStart=/bin/true\n' >"$r/etc/systemd/system/snmpd.service"
snapshot "$r" "$s0"

for item in 1 2 3 4 5 6; do
    batch "$r" "$item%"
    check "risky item $item: ${steps[item - 1]} lines" [ "$(lines)" = "${steps[item - 1]}" ]
    case $item in
        1)
            check "open shadow closed" [ "$(mode_of "$r/etc/shadow")" = 640 ]
            check "shadow line says so" has_line '^已加固：口令文件.*0644 root:shadow→0640 root:shadow'
            check "an operator's own warning kept" [ "$(cat "$r/etc/issue")" = "Authorised users only. All activity is monitored." ]
            check "issue line compliant" has_line '^已符合：本地登录警告'
            ;;
        2)
            check "world-writable folder made sticky" [ "$(mode_of "$r/srv/drop")" = 1777 ]
            check "a name with a space too" [ "$(mode_of "$r/srv/Open Space")" = 1777 ]
            check "sticky line counts both" has_line '^已加固：全局可写目录的粘滞位.*等 2 个目录'
            check "home closed to others" [ "$(mode_of "$r/home/ops")" = 750 ]
            check "a service's home left alone" [ "$(mode_of "$r/var/lib/websvc")" = 755 ]
            ;;
        3)
            check "telnet turned off in inetd.conf" grep -q '^#<off># telnet' "$r/etc/inetd.conf"
            check "inetd line says so" has_line '^已加固（重启后生效）：inetd.*（关闭 telnet）'
            check "administrator's unit left alone" [ ! -L "$r/etc/systemd/system/snmpd.service" ]
            check "administrator's unit reported" has_line '^失败：SNMP.*管理员自己的单元文件'
            check "a failure makes the exit non-zero" [ "$rc" = 1 ]
            check "the measures after the failure still ran" [ "$(link_of "$r/etc/systemd/system/rpcbind.service")" = /dev/null ]
            ;;
        5)
            check "SYN cookies on now" [ "$(cat /proc/sys/net/ipv4/tcp_syncookies)" = 1 ]
            check "SYN cookies in our file, read after sysctl.conf" file_has "$r/etc/sysctl.d/99-xiuheng-ddos.conf" "net.ipv4.tcp_syncookies = 1"
            ;;
    esac
done
for item in 6 5 4 3 2 1; do
    batch "$r" restore "$item%"
    check "risky restore $item: ${steps[item - 1]} lines" [ "$(lines)" = "${steps[item - 1]}" ]
    check "risky restore $item: exit 0" [ "$rc" = 0 ]
done
same_state "risky root: restore of all six did not bring it back" "$r" "$s0"

# ---- systemd running: services stopped and started, the restart a timer ----------------------

r=$sysd
mkdir -p "$r/run/systemd/system"
cat >"$r/usr/local/sbin/systemctl" <<'EOF'
#!/bin/sh
echo "$*" >>/run/systemctl.log
case "$*" in
    "-q is-active avahi-daemon.service") exit 0 ;;
    *is-active*) exit 3 ;;
esac
exit 0
EOF
chmod 755 "$r/usr/local/sbin/systemctl"
calls() { cat "$r/run/systemctl.log" 2>/dev/null; }
snapshot "$r" "$s0"

batch "$r" 3%
check "systemd: avahi stopped" grep -qx 'stop avahi-daemon.service avahi-daemon.socket' "$r/run/systemctl.log"
check "systemd: rpcbind stopped" grep -qx 'stop rpcbind.service rpcbind.socket' "$r/run/systemctl.log"
check "systemd: no restart needed" [ "$(count_of '已加固（重启后生效）')" = 0 ]
: >"$r/run/systemctl.log"
batch "$r" restore 3%
check "systemd: the running service started again" grep -qx 'start avahi-daemon.service' "$r/run/systemctl.log"
check "systemd: only that one" [ "$(grep -c '^start' "$r/run/systemctl.log")" = 1 ]

batch "$r" 6%
check "systemd: ${steps[5]} lines" [ "$(lines)" = "${steps[5]}" ]
check "timer unit" file_has "$r/etc/systemd/system/xiuheng-daily-reboot.timer" "OnCalendar=*-*-* 05:00:00"
check "timer enabled" [ "$(link_of "$r/etc/systemd/system/timers.target.wants/xiuheng-daily-reboot.timer")" = /etc/systemd/system/xiuheng-daily-reboot.timer ]
check "timer started" grep -qx 'start xiuheng-daily-reboot.timer' "$r/run/systemctl.log"
check "no cron entry with systemd" [ ! -e "$r/etc/cron.d/xiuheng-daily-reboot" ]
: >"$r/run/systemctl.log"
batch "$r" 6%
check "systemd: second apply starts nothing" bash -c "! grep -q '^start' '$r/run/systemctl.log'"
batch "$r" restore 6%
check "timer stopped on restore" grep -qx 'stop xiuheng-daily-reboot.timer' "$r/run/systemctl.log"
same_state "systemd root: restore did not bring it back" "$r" "$s0"

rm -f "$s0" "$s1"
if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "batch: all cases passed"
