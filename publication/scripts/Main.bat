#!/bin/sh
# Main.bat: the hardening batch of 岫衡服务器安全加固, for Debian 12 servers (and Ubuntu
# 22.04 / 24.04, where the same commands and files exist). Runs as root.
#
#   sh Main.bat N%            applies item N (1 to 6)
#   sh Main.bat check N%      reports what item N would do; changes nothing
#   sh Main.bat restore N%    puts back everything item N changed, from its backup
#
# Every measure prints exactly one CR LF line, "状态：measure（detail）", and every item
# prints the same number of lines on every machine (the Steps list of system.ini counts
# them):
#   已加固  changed now            待加固  would be changed (check)
#   已符合  already as it should    跳过    does not apply here (reason given)
#   失败    could not be done (reason given); the other measures still run
#   已恢复  put back (restore)      无需恢复  nothing of it to put back (restore)
# "（重启后生效）" after the state: the setting is in place, the running system takes it at
# the next start (a kernel setting that cannot be changed live, a module already loaded, a
# service on a machine that systemd is not running now).
# Exit status: 0, or 1 when any measure failed.
#
#   1 danger files: modes and owners            15 lines
#   2 danger folders                             6 lines
#   3 danger services                           11 lines
#   4 kernel modules, core dumps, kernel and login settings   19 lines
#   5 DDoS defence (network settings)           10 lines
#   6 daily restart at 5:00                      2 lines
#
# Backups: /var/backups/xiuheng/item<N>/<measure>/ (0700), written before the first change
# of each file, link, mode and kernel setting; a second apply keeps the first backup, so a
# restore always goes back to the state before the first apply. Restore removes the backup.
#
# Never: removes a package or user data, touches SSH's configuration or service, the
# network configuration, consoles or logging, unloads a module, or sets anything that
# cannot be set back.

exec 2>/dev/null
LC_ALL=C
export LC_ALL
PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
export PATH
umask 077

say() { printf '%s\r\n' "$*"; }

case $0 in
    */*) here=${0%/*} ;;
    *) here=. ;;
esac
helper=$here/XCACLS.vbs
backups=/var/backups/xiuheng
nl='
'
tab=$(printf '\t')

mode=apply
case ${1-} in
    check | restore) mode=$1; shift ;;
esac
item=${1-}
item=${item%\%}

is_root=no
[ "$(id -u)" = 0 ] && is_root=yes
systemd_running=no
[ -d /run/systemd/system ] && systemd_running=yes
failed=0

# ---- measures -------------------------------------------------------------------------
# measure ID TITLE FUNCTION [ARGS...]: one line. The function looks and, when applying,
# changes, through the primitives below, which note the outcome in st/why/what/later.
# In restore mode the measures are put back in the reverse order of their apply.

restore_list=

measure() {
    m_id=$1
    m_title=$2
    shift 2
    bk=$backups/item$item/$m_id
    if [ "$mode" = restore ]; then
        restore_list="$m_id$tab$m_title$nl$restore_list"
        return
    fi
    st=ok why='' what='' later=''
    if [ "$mode" = apply ] && [ "$is_root" = no ]; then
        mark fail "需要管理员权限"
    else
        "$@"
    fi
    report "$m_title"
}

# mark changed | fail REASON | skip REASON | later | note TEXT
mark() {
    case $1 in
        changed) [ "$st" = fail ] || st=changed ;;
        fail) st=fail; why="${why:+$why；}$2" ;;
        skip) if [ "$st" = ok ]; then st=skip; why=$2; fi ;;
        later) later=yes ;;
        note) what="${what:+$what；}$2" ;;
    esac
}

report() {
    case $st in
        ok) r_word=已符合; r_detail=$what ;;
        changed)
            r_word=已加固
            [ "$mode" = check ] && r_word=待加固
            r_detail=$what
            ;;
        skip) r_word=跳过; r_detail=$why ;;
        *) r_word=失败; r_detail=$why; failed=1 ;;
    esac
    case $st in
        ok | changed) [ "$later" = yes ] && r_word="$r_word（重启后生效）" ;;
    esac
    say "$r_word：$1${r_detail:+（$r_detail）}"
}

# ---- backups --------------------------------------------------------------------------
# $bk/files   "N<TAB>kind<TAB>path": kind file (copy in $bk/N, with mode, owner and time),
#             link (target in $bk/N), absent, absentdir
# $bk/perms   XCACLS.vbs records: "mode uid gid path"
# $bk/sysctl  "path<TAB>value": live kernel settings before the change
# $bk/active  units that were running before they were stopped
# $bk/stop    units of our own to stop before their files go

keep_dir() {
    mkdir -p "$bk" && chmod 700 "$backups" "$backups/item$item" "$bk"
}

recorded() { # FILE PATH [FIELD]
    [ -f "$1" ] && awk -F "$tab" -v p="$2" -v f="${3:-3}" '$f == p { found = 1 } END { exit !found }' "$1"
}

# Records are numbered in the order they were made; restore goes from the last to the first.
next_record() {
    nr_count=0
    [ -f "$bk/files" ] && nr_count=$(wc -l <"$bk/files")
    echo $((nr_count + 1))
}

# Keeps the present state of PATH, once per measure.
backup_path() {
    keep_dir || return 1
    recorded "$bk/files" "$1" && return 0
    bp_n=$(next_record)
    if [ -L "$1" ]; then
        readlink -- "$1" >"$bk/$bp_n" || return 1
        bp_kind='link'
    elif [ -f "$1" ]; then
        cp -p -- "$1" "$bk/$bp_n" || return 1
        bp_kind='file'
    elif [ -e "$1" ]; then
        return 1
    else
        bp_kind='absent'
    fi
    printf '%s\t%s\t%s\n' "$bp_n" "$bp_kind" "$1" >>"$bk/files"
}

# Makes a folder that did not exist, and keeps that it did not.
make_dir() {
    [ -d "$1" ] && return 0
    make_dir "${1%/*}" || return 1
    keep_dir || return 1
    printf '%s\tabsentdir\t%s\n' "$(next_record)" "$1" >>"$bk/files" || return 1
    mkdir -m 755 -- "$1"
}

# put_file PATH MODE CONTENT: makes PATH hold exactly CONTENT (a new file gets MODE and
# root's ownership; an existing one keeps its own). Written next to PATH, then renamed.
put_file() {
    pf_path=$1
    if [ -f "$pf_path" ] && [ ! -L "$pf_path" ] && printf '%s' "$3" | cmp -s - "$pf_path"; then
        return 0
    fi
    mark changed
    [ "$mode" = check ] && return 0
    if ! make_dir "${pf_path%/*}" || ! backup_path "$pf_path"; then
        mark fail "无法备份 $pf_path"
        return 1
    fi
    pf_tmp=$(mktemp "${pf_path%/*}/.xiuheng.XXXXXX") || { mark fail "无法写入 ${pf_path%/*}"; return 1; }
    if printf '%s' "$3" >"$pf_tmp" &&
        if [ -f "$pf_path" ] && [ ! -L "$pf_path" ]; then
            chown --reference="$pf_path" "$pf_tmp" && chmod --reference="$pf_path" "$pf_tmp"
        else
            chown 0:0 "$pf_tmp" && chmod "$2" "$pf_tmp"
        fi &&
        mv -f -- "$pf_tmp" "$pf_path"; then
        return 0
    fi
    rm -f -- "$pf_tmp"
    mark fail "无法写入 $pf_path"
    return 1
}

# put_link PATH TARGET: makes PATH a symbolic link to TARGET.
put_link() {
    [ -L "$1" ] && [ "$(readlink -- "$1")" = "$2" ] && return 0
    mark changed
    [ "$mode" = check ] && return 0
    if ! make_dir "${1%/*}" || ! backup_path "$1"; then
        mark fail "无法备份 $1"
        return 1
    fi
    if ln -sfn -- "$2" "$1.xiuheng-new" && mv -fT -- "$1.xiuheng-new" "$1"; then
        return 0
    fi
    rm -f -- "$1.xiuheng-new"
    mark fail "无法建立链接 $1"
    return 1
}

# ---- modes and owners -------------------------------------------------------------------

# perm PATH WIDEST SET OWNER GROUPS: one path through XCACLS.vbs. Sets pm_state.
perm() {
    if [ ! -f "$helper" ]; then
        pm_state=failed
        mark fail "未找到权限助手 XCACLS.vbs"
        return
    fi
    pm_out=$(sh "$helper" "$mode" "$bk/perms" "$@")
    pm_state=${pm_out%%"$tab"*}
    pm_detail=${pm_out#*"$tab"}
    case $pm_state in
        ok | missing | link) ;;
        changed | would) mark changed; mark note "$pm_detail" ;;
        *) pm_state=failed; mark fail "${pm_detail:-XCACLS.vbs 无结果}" ;;
    esac
}

# perms "PATHS" WIDEST SET OWNER GROUPS: every path that exists; skipped when none does.
perms() {
    ps_paths=$1
    shift
    ps_found=no
    for ps_path in $ps_paths; do
        [ -e "$ps_path" ] || [ -L "$ps_path" ] || continue
        ps_found=yes
        perm "$ps_path" "$@"
    done
    [ "$ps_found" = yes ] || mark skip "不存在"
}

# ---- kernel settings ------------------------------------------------------------------

sysctl_path() { echo "/proc/sys/$(printf '%s' "$1" | tr . /)"; }

# The value the configuration files give KEY at start-up, as systemd-sysctl reads them:
# every *.conf of the sysctl.d folders by name (a name in /etc hides the same one further
# down), then /etc/sysctl.conf unless a link in sysctl.d already brought it in.
sysctl_files() {
    for sf_dir in /etc/sysctl.d /run/sysctl.d /usr/local/lib/sysctl.d /usr/lib/sysctl.d /lib/sysctl.d; do
        for sf_f in "$sf_dir"/*.conf; do
            [ -f "$sf_f" ] && printf '%s\t%s\n' "${sf_f##*/}" "$sf_f"
        done
    done | sort -t "$tab" -k1,1 -s | awk -F "$tab" '!seen[$1]++ { print $2 }'
    if [ -f /etc/sysctl.conf ] && [ "$(readlink -f /etc/sysctl.d/99-sysctl.conf)" != /etc/sysctl.conf ]; then
        echo /etc/sysctl.conf
    fi
}

sysctl_configured() {
    sysctl_files | while IFS= read -r sc_f; do cat -- "$sc_f"; echo; done |
        awk -v key="$1" '
            /^[[:space:]]*[#;]/ { next }
            {
                line = $0
                sub(/^[[:space:]]*-?/, "", line)
                eq = index(line, "=")
                if (eq == 0) next
                k = substr(line, 1, eq - 1); v = substr(line, eq + 1)
                gsub(/[[:space:]]/, "", k); gsub(/\//, ".", k)
                gsub(/^[[:space:]]+|[[:space:]]+$/, "", v)
                if (k == key) value = v
            }
            END { print value }'
}

satisfies() { # VALUE OP WANT
    case $1 in '' | *[!0-9-]*) return 1 ;; esac
    case $2 in
        eq) [ "$1" -eq "$3" ] ;;
        ge) [ "$1" -ge "$3" ] ;;
        le) [ "$1" -le "$3" ] ;;
    esac
}

# conf_set FILE KEY VALUE: the line "KEY = VALUE" in one of our own settings files.
conf_set() {
    cs_old=
    [ -f "$1" ] && cs_old=$(cat -- "$1")
    [ -n "$cs_old" ] || cs_old="# 岫衡服务器安全加固写入的内核设置（还原：Main.bat restore $item%）"
    cs_new=$(printf '%s\n' "$cs_old" | awk -v key="$2" -v val="$3" '
        { k = $0; sub(/[[:space:]]*=.*/, "", k) }
        k == key { if (!done) print key " = " val; done = 1; next }
        { print }
        END { if (!done) print key " = " val }')
    put_file "$1" 644 "$cs_new$nl"
}

# live_set PATH VALUE: the running kernel's value, kept for restore. Fails when the kernel
# does not let it change (a read-only /proc/sys, a setting of the host in a container).
live_set() {
    [ "$(cat -- "$1")" = "$2" ] && return 0
    if [ "$mode" = check ]; then
        [ -w "$1" ]
        return
    fi
    keep_dir || return 1
    recorded "$bk/sysctl" "$1" 1 || printf '%s\t%s\n' "$1" "$(cat -- "$1")" >>"$bk/sysctl" || return 1
    printf '%s\n' "$2" >"$1" && [ "$(cat -- "$1")" = "$2" ]
}

# setting FILE KEY OP WANT [EXTRA-LIVE-PATHS]: KEY satisfies "OP WANT" at start-up (our
# file says so, unless the configuration already does) and, where the kernel allows it,
# now. A compliant live value with nothing configured is written down too: it may be a
# change of the moment that the next start loses. EXTRA-LIVE-PATHS (per-interface copies of
# the setting) are set live as well.
setting() {
    sg_file=$1 sg_key=$2 sg_op=$3 sg_want=$4
    sg_path=$(sysctl_path "$sg_key")
    if [ ! -f "$sg_path" ]; then
        mark skip "此内核没有 $sg_key"
        return
    fi
    sg_live=$(cat -- "$sg_path")
    sg_target=$sg_want
    satisfies "$sg_live" "$sg_op" "$sg_want" && sg_target=$sg_live
    sg_conf=$(sysctl_configured "$sg_key")
    if ! satisfies "$sg_conf" "$sg_op" "$sg_want"; then
        conf_set "$sg_file" "$sg_key" "$sg_target" || return
        sg_conf=$sg_target
    fi
    # Live: the value start-up will give (ours, or a compliant one configured already).
    satisfies "$sg_live" "$sg_op" "$sg_want" || sg_live_want=$sg_conf
    for sg_p in $sg_path $5; do
        [ -f "$sg_p" ] || continue
        sg_cur=$(cat -- "$sg_p")
        satisfies "$sg_cur" "$sg_op" "$sg_want" && continue
        if live_set "$sg_p" "${sg_live_want:-$sg_target}"; then
            mark changed
        else
            mark later
        fi
    done
    sg_live_want=
}

# The per-interface copies of a net.ipv4/ipv6 conf setting, for the interfaces that exist.
iface_paths() { # ipv4|ipv6 NAME
    for ip_dir in /proc/sys/net/$1/conf/*/; do
        case $ip_dir in */all/ | */default/) continue ;; esac
        [ -f "$ip_dir$2" ] && printf '%s ' "$ip_dir$2"
    done
}

# ---- kernel modules -------------------------------------------------------------------

module_blocked() { # NAME: an "install NAME /bin/false" (or true) in the modprobe configuration
    mb_name=$(printf '%s' "$1" | sed 's/[-_]/[-_]/g')
    cat /etc/modprobe.d/*.conf /run/modprobe.d/*.conf /usr/local/lib/modprobe.d/*.conf \
        /usr/lib/modprobe.d/*.conf /lib/modprobe.d/*.conf 2>/dev/null |
        grep -Eq "^[[:space:]]*install[[:space:]]+${mb_name}[[:space:]]+(/usr)?/bin/(false|true)([[:space:]]|$)"
}

# modules FILE TITLE COMMAND NAME...: NAME... kept from loading, by a file of our own in
# /etc/modprobe.d: "install NAME COMMAND" (/bin/false, or /bin/true where the baselines say
# so) and "blacklist NAME". A module loaded now stays until the next start: nothing is
# unloaded.
modules() {
    md_file=$1 md_title=$2 md_cmd=$3
    shift 3
    md_text="# 岫衡服务器安全加固：禁止加载$md_title（还原：Main.bat restore $item%）"
    md_missing=
    for md_name in "$@"; do
        md_text="$md_text${nl}install $md_name $md_cmd${nl}blacklist $md_name"
        module_blocked "$md_name" || md_missing="$md_missing $md_name"
        md_key=$(printf '%s' "$md_name" | tr - _)
        grep -q "^$md_key " /proc/modules && mark later
    done
    [ -n "$md_missing" ] || return 0
    mark note "禁止${md_missing}"
    put_file "$md_file" 644 "$md_text$nl"
}

# ---- services -------------------------------------------------------------------------

# A unit file of that name (not an alias: masking an alias leaves the unit itself running).
unit_installed() {
    for ui_dir in /etc/systemd/system /run/systemd/system /usr/local/lib/systemd/system \
        /usr/lib/systemd/system /lib/systemd/system; do
        [ -f "$ui_dir/$1" ] && [ ! -L "$ui_dir/$1" ] && return 0
    done
    return 1
}

unit_masked() { [ "$(readlink -- "/etc/systemd/system/$1")" = /dev/null ]; }

# services UNIT...: every installed UNIT masked (a link to /dev/null in /etc/systemd/system,
# as "systemctl mask" makes it) and, when systemd runs the machine, stopped. Masking keeps
# a unit from starting by any path (boot, socket, dependency) and undoes cleanly.
services() {
    sv_any=no sv_masked=
    for sv_unit in "$@"; do
        unit_masked "$sv_unit" && { sv_any=yes; continue; }
        unit_installed "$sv_unit" || continue
        sv_any=yes
        if [ -f "/etc/systemd/system/$sv_unit" ] && [ ! -L "/etc/systemd/system/$sv_unit" ]; then
            mark fail "$sv_unit 是管理员自己的单元文件，未修改"
            continue
        fi
        if [ "$mode" = apply ] && [ "$systemd_running" = yes ] &&
            systemctl -q is-active "$sv_unit"; then
            keep_dir && echo "$sv_unit" >>"$bk/active"
        fi
        put_link "/etc/systemd/system/$sv_unit" /dev/null && sv_masked="$sv_masked $sv_unit"
    done
    if [ "$sv_any" = no ]; then
        mark skip "未安装"
        return
    fi
    [ -n "$sv_masked" ] || return 0
    mark note "停用$sv_masked"
    [ "$mode" = apply ] || return 0
    if [ "$systemd_running" = yes ]; then
        systemctl daemon-reload
        # shellcheck disable=SC2086
        systemctl stop $sv_masked || mark fail "停止服务失败"
    else
        mark later
    fi
}

# ---- restore --------------------------------------------------------------------------

restore_measure() { # TITLE
    rm_title=$1
    if [ ! -d "$bk" ]; then
        say "无需恢复：$rm_title"
        return
    fi
    if [ "$is_root" = no ]; then
        say "失败：$rm_title（需要管理员权限）"
        failed=1
        return
    fi
    rm_ok=yes
    if [ -f "$bk/stop" ] && [ "$systemd_running" = yes ]; then
        # shellcheck disable=SC2046
        systemctl stop $(cat "$bk/stop")
    fi
    if [ -f "$bk/sysctl" ]; then
        while IFS="$tab" read -r rs_path rs_value; do
            # A value that never changed (the write was refused) needs no write back.
            [ "$(cat -- "$rs_path")" = "$rs_value" ] ||
                printf '%s\n' "$rs_value" >"$rs_path" || rm_ok=no
        done <"$bk/sysctl"
    fi
    if [ -f "$bk/perms" ]; then
        sh "$helper" restore "$bk/perms" || rm_ok=no
    fi
    if [ -f "$bk/files" ]; then
        # Newest first: a folder we made goes after the files and folders made in it.
        sort -t "$tab" -k1,1nr "$bk/files" >"$bk/files.rev"
        while IFS="$tab" read -r rf_n rf_kind rf_path; do
            case $rf_kind in
                file)
                    cp -p -- "$bk/$rf_n" "$rf_path.xiuheng-old" &&
                        mv -f -- "$rf_path.xiuheng-old" "$rf_path" || rm_ok=no
                    ;;
                link)
                    ln -sfn -- "$(cat "$bk/$rf_n")" "$rf_path.xiuheng-old" &&
                        mv -fT -- "$rf_path.xiuheng-old" "$rf_path" || rm_ok=no
                    ;;
                absent)
                    if [ -L "$rf_path" ] || [ -f "$rf_path" ]; then rm -f -- "$rf_path" || rm_ok=no; fi
                    ;;
                absentdir) rmdir -- "$rf_path" || rm_ok=no ;;
            esac
        done <"$bk/files.rev"
    fi
    if [ "$systemd_running" = yes ] && { [ -f "$bk/files" ] || [ -f "$bk/active" ]; }; then
        systemctl daemon-reload
        # shellcheck disable=SC2046
        [ -f "$bk/active" ] && { systemctl start $(cat "$bk/active") || rm_ok=no; }
    fi
    if [ "$rm_ok" = yes ]; then
        rm -rf -- "$bk"
        say "已恢复：$rm_title"
    else
        say "失败：$rm_title（部分内容未能恢复，备份保留在 $bk）"
        failed=1
    fi
}

run_restores() {
    while IFS="$tab" read -r rr_id rr_title <&3; do
        [ -n "$rr_id" ] || continue
        bk=$backups/item$item/$rr_id
        restore_measure "$rr_title" </dev/null
    done 3<<EOF
$restore_list
EOF
    rmdir "$backups/item$item" "$backups"
}

# ==== item 1: danger files ===============================================================

# Warning text for /etc/issue and /etc/issue.net: who may use the machine, that use is
# logged, and no name or version of the system (CIS Debian 12 1.7.2, 1.7.3).
banner='警告：本系统仅限获得授权的用户访问和使用。系统的所有活动均受到监控和记录，
未经授权的访问或使用将被禁止，违者将依法追究法律责任。
WARNING: Authorized access only. This system is private and restricted to authorized
users; all activity is subject to monitoring, logged and recorded. Unauthorized access
or use is prohibited and may lead to criminal and civil legal action.
'

# banner_file PATH: our warning unless the file already holds a warning of its own, and no
# operating-system name or the getty escapes that print it (\m \r \s \v).
banner_file() {
    if [ -f "$1" ] && [ -s "$1" ] &&
        ! grep -Eqi '\\[mrsv]|debian|ubuntu|gnu/linux' "$1" &&
        grep -Eqi 'authori[sz]|警告|warning|prohibited|禁止' "$1"; then
        :
    else
        mark note "写入登录警告"
        put_file "$1" 644 "$banner" || return
    fi
    perm "$1" 0644 - root root
}

# The private keys of the SSH host, whatever their type.
ssh_host_keys() {
    for hk in /etc/ssh/ssh_host_*_key; do [ -f "$hk" ] && printf '%s ' "$hk"; done
}
ssh_host_pubkeys() {
    for hk in /etc/ssh/ssh_host_*_key.pub; do [ -f "$hk" ] && printf '%s ' "$hk"; done
}

sudoers_files() {
    printf '%s ' /etc/sudoers
    for sf in /etc/sudoers.d/*; do [ -f "$sf" ] && printf '%s ' "$sf"; done
}

item_files() {
    # CIS Debian 12 7.1.1, 7.1.2; dev-sec os-03
    measure passwd "账户文件 /etc/passwd、/etc/passwd- 权限" perms "/etc/passwd /etc/passwd-" 0644 - root root
    # CIS 7.1.3, 7.1.4
    measure group "组文件 /etc/group、/etc/group- 权限" perms "/etc/group /etc/group-" 0644 - root root
    # CIS 7.1.5, 7.1.6; dev-sec os-02
    measure shadow "口令文件 /etc/shadow、/etc/shadow- 权限" perms "/etc/shadow /etc/shadow-" 0640 - root shadow,root
    # CIS 7.1.7, 7.1.8
    measure gshadow "组口令文件 /etc/gshadow、/etc/gshadow- 权限" perms "/etc/gshadow /etc/gshadow-" 0640 - root shadow,root
    # CIS 7.1.10
    measure opasswd "旧口令记录 /etc/security/opasswd 权限" \
        perms "/etc/security/opasswd /etc/security/opasswd.old" 0600 - root root
    # CIS 7.1.9
    measure shells "登录 shell 列表 /etc/shells 权限" perms /etc/shells 0644 - root root
    # CIS 5.2 (sudo), ANSSI R40: sudo's own rules readable by root alone
    measure sudoers "sudo 配置 /etc/sudoers 及 /etc/sudoers.d 权限" perms "$(sudoers_files)" 0440 - root root
    # CIS 2.4.1.2
    measure crontab "系统计划任务 /etc/crontab 权限" perms /etc/crontab 0600 - root root
    # CIS 5.1.1: the configuration is only read, never changed
    measure sshd_config "SSH 服务配置 /etc/ssh/sshd_config 权限" \
        perms "/etc/ssh/sshd_config $(for f in /etc/ssh/sshd_config.d/*.conf; do [ -f "$f" ] && printf '%s ' "$f"; done)" \
        0600 - root root
    # CIS 5.1.2 (a key group such as ssh_keys keeps 0640)
    measure ssh_keys "SSH 主机私钥权限" perms "$(ssh_host_keys)" 0640 - root ssh_keys,root
    # CIS 5.1.3
    measure ssh_pubkeys "SSH 主机公钥权限" perms "$(ssh_host_pubkeys)" 0644 - root root
    # CIS 1.4.2
    measure grub "引导配置 /boot/grub/grub.cfg 权限" perms /boot/grub/grub.cfg 0600 - root root
    # dev-sec os-?: login.defs readable, writable by root alone
    measure login_defs "登录策略 /etc/login.defs 权限" perms /etc/login.defs 0644 - root root
    # CIS 1.7.2, 1.7.5
    measure issue "本地登录警告 /etc/issue" banner_file /etc/issue
    # CIS 1.7.3, 1.7.6
    measure issue_net "远程登录警告 /etc/issue.net" banner_file /etc/issue.net
}

# ==== item 2: danger folders =============================================================

# Local file systems, where a world-writable folder without the sticky bit lets any user
# delete or replace anyone's files in it. An overlay counts only as the root itself: the
# others are containers' file systems, their owners' business.
local_mounts() {
    awk '$3 == "overlay" && $2 != "/" { next }
         $3 ~ /^(ext[234]|xfs|btrfs|tmpfs|overlay|zfs|f2fs|jfs|reiserfs|bcachefs)$/ { print $2 }' /proc/mounts |
        sed 's/\\040/ /g' | sort -u
}

sticky_dirs() {
    # CIS Debian 12 7.1.11; ANSSI R54
    sd_out=$(local_mounts | while IFS= read -r sd_mp; do
        [ -d "$sd_mp" ] || continue
        find "$sd_mp" -xdev -type d -perm -0002 ! -perm -1000 \
            -exec sh "$helper" "$mode" "$bk/perms" {} 7777 1000 - - \;
    done)
    sd_n=0 sd_first=
    while IFS="$tab" read -r sd_state sd_detail; do
        case $sd_state in
            changed | would) sd_n=$((sd_n + 1)); [ -n "$sd_first" ] || sd_first=$sd_detail ;;
            ok | missing | link | '') ;;
            *) mark fail "$sd_detail" ;;
        esac
    done <<EOF
$sd_out
EOF
    if [ "$sd_n" -gt 0 ]; then
        mark changed
        if [ "$sd_n" -gt 1 ]; then mark note "$sd_first 等 $sd_n 个目录"; else mark note "$sd_first"; fi
    fi
}

uid_min() {
    um=$(awk '$1 == "UID_MIN" { print $2 }' /etc/login.defs 2>/dev/null)
    case $um in '' | *[!0-9]*) um=1000 ;; esac
    echo "$um"
}

# Home folders of people who log in: not open to others, not writable by the group
# (CIS 7.2.9; ANSSI R50). Only a folder the user owns: a service account's home such as
# /var/www is the service's business.
home_dirs() {
    hd_min=$(uid_min)
    hd_list=$(getent passwd | awk -F: -v min="$hd_min" '
        $3 >= min && $3 != 65534 && $7 !~ /(nologin|false|sync|halt|shutdown)$/ && $6 ~ /^\/./ { print $3 ":" $6 }')
    hd_any=no
    while IFS=: read -r hd_uid hd_dir; do
        [ -n "$hd_dir" ] && [ -d "$hd_dir" ] && [ ! -L "$hd_dir" ] || continue
        [ "$(stat -c %u -- "$hd_dir")" = "$hd_uid" ] || continue
        hd_any=yes
        perm "$hd_dir" 0750 - - -
    done <<EOF
$hd_list
EOF
    [ "$hd_any" = yes ] || mark skip "没有登录用户的主目录"
}

item_folders() {
    measure sticky "全局可写目录的粘滞位" sticky_dirs
    # CIS Debian 12 5.4.2.x, dev-sec os-? (root's home), ANSSI R50
    measure root_home "管理员主目录 /root 权限" perms /root 0700 - root root
    # CIS 2.4.1.3 - 2.4.1.7
    measure cron_dirs "计划任务目录 /etc/cron.d、cron.hourly、daily、weekly、monthly、yearly 权限" \
        perms "/etc/cron.d /etc/cron.hourly /etc/cron.daily /etc/cron.weekly /etc/cron.monthly /etc/cron.yearly" \
        0700 - root root
    # Debian's own mode for the users' crontabs (cron reads them through its set-gid group)
    measure crontabs "用户计划任务目录 /var/spool/cron/crontabs 权限" \
        perms /var/spool/cron/crontabs 1730 - root crontab,root
    measure homes "登录用户主目录权限" home_dirs
    # ANSSI R40 (sudo): rules folder not readable by others
    measure sudoers_d "sudo 配置目录 /etc/sudoers.d 权限" perms /etc/sudoers.d 0750 - root root
}

# ==== item 3: danger services ============================================================

inetd_risky='telnet|login|shell|exec|talk|ntalk|tftp|finger|echo|discard|chargen|daytime|time|rstatd|rusersd|walld|sprayd'

# inetd: every risky entry turned off the way update-inetd does it ("#<off># "), so that
# "update-inetd --enable" could bring one back.
inetd_entries() {
    if [ ! -f /etc/inetd.conf ]; then
        mark skip "未安装 inetd"
        return
    fi
    ie_new=$(awk -v risky="^($inetd_risky)(/|$)" '
        /^[[:space:]]*#/ || NF == 0 { print; next }
        $1 ~ risky { print "#<off># " $0; n++; next }
        { print }' /etc/inetd.conf)
    ie_names=$(awk -v risky="^($inetd_risky)(/|$)" '!/^[[:space:]]*#/ && $1 ~ risky { printf " %s", $1 }' /etc/inetd.conf)
    [ -n "$ie_names" ] || return 0
    mark note "关闭$ie_names"
    # command substitution ate the last newline; inetd.conf ends with one
    put_file /etc/inetd.conf 644 "$ie_new$nl" || return
    inetd_reload inetutils-inetd.service openbsd-inetd.service
}

inetd_reload() {
    [ "$mode" = apply ] || return 0
    if [ "$systemd_running" = yes ]; then
        systemctl try-reload-or-restart "$@"
    else
        mark later
    fi
}

# xinetd: "disable = yes" in the files of the risky services.
xinetd_entries() {
    if [ ! -d /etc/xinetd.d ]; then
        mark skip "未安装 xinetd"
        return
    fi
    xe_n=0
    for xe_f in /etc/xinetd.d/*; do
        [ -f "$xe_f" ] || continue
        xe_svc=$(awk '$1 == "service" { print $2; exit }' "$xe_f")
        printf '%s' "$xe_svc" | grep -Eq "^($inetd_risky|rsh|rlogin|rexec|echo-.*|discard-.*|chargen-.*|daytime-.*|time-.*)$" || continue
        grep -Eq '^[[:space:]]*disable[[:space:]]*=[[:space:]]*no' "$xe_f" || continue
        xe_new=$(sed 's/^\([[:space:]]*disable[[:space:]]*=[[:space:]]*\)no/\1yes/' "$xe_f")
        put_file "$xe_f" 644 "$xe_new$nl" && xe_n=$((xe_n + 1))
        mark note "关闭 $xe_svc"
    done
    [ "$xe_n" -gt 0 ] && inetd_reload xinetd.service
}

# rpcbind is what NFS needs: left alone where NFS is in use.
nfs_in_use() {
    awk '$3 ~ /^nfs/ { f = 1 } END { exit !f }' /proc/mounts && return 0
    awk '!/^[[:space:]]*#/ && $3 ~ /^nfs/ { f = 1 } END { exit !f }' /etc/fstab && return 0
    exports_in_use
}
exports_in_use() {
    cat /etc/exports /etc/exports.d/*.exports 2>/dev/null | grep -Eq '^[[:space:]]*[^#[:space:]]'
}

rpc_services() {
    if nfs_in_use; then
        mark skip "NFS 正在使用"
        return
    fi
    services rpcbind.service rpcbind.socket portmap.service
}

nfs_server() {
    if exports_in_use; then
        mark skip "/etc/exports 中有共享目录"
        return
    fi
    services nfs-server.service nfs-kernel-server.service
}

item_services() {
    # CIS Debian 12 2.2.4 (telnet), 2.2.x (rsh, talk); ANSSI R62
    measure inetd "inetd 中的 telnet、rsh、rlogin、rexec、tftp、talk 等服务" inetd_entries
    measure xinetd "xinetd 中的 telnet、rsh、rlogin、rexec、tftp、talk 等服务" xinetd_entries
    # CIS 2.1.3
    measure avahi "Avahi 局域网服务发现（avahi-daemon）" services avahi-daemon.service avahi-daemon.socket
    # CIS 2.1.12
    measure cups "CUPS 打印服务" services cups.service cups.socket cups.path cups-browsed.service
    # CIS 2.1.13
    measure rpcbind "RPC 端口映射（rpcbind）" rpc_services
    # CIS 2.1.10
    measure nfs "NFS 文件共享服务" nfs_server
    # CIS 2.1.15
    measure snmp "SNMP 网络管理服务（snmpd）" services snmpd.service snmptrapd.service
    # CIS 2.1.7
    measure ftp "FTP 文件传输服务" services vsftpd.service proftpd.service pure-ftpd.service
    # CIS 2.1.16
    measure tftp "TFTP 简单文件传输服务" services tftpd-hpa.service atftpd.service atftpd.socket
    # CIS 2.1.14
    measure rsync "rsync 同步服务" services rsync.service
    # CIS 2.1.8 (the NIS server; a NIS client may be how people log in)
    measure nis "NIS 服务端（ypserv）" services ypserv.service yppasswdd.service ypxfrd.service
}

# ==== item 4: kernel modules, core dumps, kernel and login settings ======================

components_conf=/etc/sysctl.d/99-xiuheng-components.conf

# Core dumps of every program off: a hard limit of 0 for sessions, 0 in login shells.
core_limits() {
    put_file /etc/security/limits.d/99-xiuheng-coredump.conf 644 \
"# 岫衡服务器安全加固：禁止核心转储（还原：Main.bat restore 4%）
* hard core 0
* soft core 0
"
    put_file /etc/profile.d/xiuheng-coredump.sh 644 \
"# 岫衡服务器安全加固：禁止核心转储（还原：Main.bat restore 4%）
ulimit -c 0
"
}

systemd_coredump() {
    put_file /etc/systemd/coredump.conf.d/99-xiuheng.conf 644 \
"# 岫衡服务器安全加固：不保存核心转储（还原：Main.bat restore 4%）
[Coredump]
Storage=none
ProcessSizeMax=0
"
}

# login_def KEY OP WANT: a value of /etc/login.defs for the accounts made from now on.
login_def() {
    ld_cur=$(awk -v k="$1" '$1 == k { v = $2 } END { print v }' /etc/login.defs)
    satisfies "$ld_cur" "$2" "$3" && return 0
    ld_text=$(awk -v k="$1" -v v="$3" '
        $1 == k { if (!done) { sub(/[^[:space:]]+([[:space:]]*#.*)?$/, v); print }; done = 1; next }
        { print }
        END { if (!done) print k "\t" v }' /etc/login.defs)
    mark note "$1 ${ld_cur:-未设置}→$3"
    put_file /etc/login.defs 644 "$ld_text$nl"
}

login_defs() {
    if [ ! -f /etc/login.defs ]; then
        mark skip "没有 /etc/login.defs"
        return
    fi
    for ld in "$@"; do
        # shellcheck disable=SC2086
        login_def $ld
    done
}

umask_def() {
    [ -f /etc/login.defs ] || { mark skip "没有 /etc/login.defs"; return; }
    ud_cur=$(awk '$1 == "UMASK" { v = $2 } END { print v }' /etc/login.defs)
    case $ud_cur in 027 | 0027 | 077 | 0077) return 0 ;; esac
    ud_text=$(awk '
        $1 == "UMASK" { if (!done) { sub(/[^[:space:]]+([[:space:]]*#.*)?$/, "027"); print }; done = 1; next }
        { print }
        END { if (!done) print "UMASK\t\t027" }' /etc/login.defs)
    mark note "UMASK ${ud_cur:-未设置}→027"
    put_file /etc/login.defs 644 "$ud_text$nl"
}

item_components() {
    # CIS Debian 12 1.1.1.1 - 1.1.1.5, 1.1.1.8 (squashfs and overlay are left: snaps and
    # containers need them)
    measure fs_modules "不常用文件系统模块（cramfs、freevxfs、hfs、hfsplus、jffs2、udf）" \
        modules /etc/modprobe.d/xiuheng-filesystems.conf "不常用文件系统" /bin/false cramfs freevxfs hfs hfsplus jffs2 udf
    # CIS 1.1.1.9
    measure usb_storage "USB 存储模块（usb-storage）" \
        modules /etc/modprobe.d/xiuheng-usb-storage.conf "USB 存储" /bin/false usb-storage
    # ANSSI R? (DMA over FireWire)
    measure firewire "火线（FireWire）模块" \
        modules /etc/modprobe.d/xiuheng-firewire.conf "火线接口" /bin/false firewire-core firewire-ohci firewire-sbp2
    # CIS 3.2.1 - 3.2.4; dev-sec os-10 and Lynis NETW-3200 read "install NAME /bin/true"
    measure net_modules "不常用网络协议模块（dccp、sctp、rds、tipc）" \
        modules /etc/modprobe.d/xiuheng-protocols.conf "不常用网络协议" /bin/true dccp sctp rds tipc
    # CIS 1.5.3 (core dumps restricted)
    measure core_limits "核心转储限制（limits.d、profile.d）" core_limits
    measure core_systemd "systemd 核心转储存储（coredump.conf.d）" systemd_coredump
    # CIS 1.5.3
    measure suid_dumpable "fs.suid_dumpable = 0（特权程序不转储内存）" \
        setting "$components_conf" fs.suid_dumpable eq 0
    # CIS 1.5.1
    measure aslr "kernel.randomize_va_space = 2（地址空间随机化）" \
        setting "$components_conf" kernel.randomize_va_space eq 2
    # ANSSI R9; dev-sec sysctl-?
    measure kptr "kernel.kptr_restrict ≥ 1（隐藏内核地址）" \
        setting "$components_conf" kernel.kptr_restrict ge 1
    # ANSSI R9
    measure dmesg "kernel.dmesg_restrict = 1（限制读取内核日志）" \
        setting "$components_conf" kernel.dmesg_restrict eq 1
    # CIS 1.5.2
    measure ptrace "kernel.yama.ptrace_scope ≥ 1（限制进程调试）" \
        setting "$components_conf" kernel.yama.ptrace_scope ge 1
    # ANSSI R9
    measure perf "kernel.perf_event_paranoid ≥ 2（限制性能事件）" \
        setting "$components_conf" kernel.perf_event_paranoid ge 2
    # ANSSI R14
    measure protected_links "fs.protected_hardlinks、fs.protected_symlinks = 1（链接保护）" \
        protected_links
    # ANSSI R14
    measure protected_files "fs.protected_fifos、fs.protected_regular = 2（共享目录文件保护）" \
        protected_files
    # ANSSI R9; 2 rather than 1, which the kernel would never let anyone set back
    measure bpf "kernel.unprivileged_bpf_disabled ≥ 1（禁止非特权 BPF）" unprivileged_bpf
    # ANSSI R9 (line disciplines loaded on demand)
    measure ldisc "dev.tty.ldisc_autoload = 0（禁止自动加载线路规程）" \
        setting "$components_conf" dev.tty.ldisc_autoload eq 0
    # CIS 5.4.1.1, 5.4.1.2; for accounts and passwords changed from now on
    measure pass_age "口令有效期（PASS_MAX_DAYS ≤ 365，PASS_MIN_DAYS ≥ 1）" \
        login_defs "PASS_MAX_DAYS le 365" "PASS_MIN_DAYS ge 1"
    # CIS 5.4.3.3
    measure umask "默认 UMASK 027（login.defs）" umask_def
    # Lynis AUTH-9230; ANSSI R68
    measure rounds "口令散列轮数（SHA_CRYPT_MIN_ROUNDS、SHA_CRYPT_MAX_ROUNDS ≥ 5000）" \
        login_defs "SHA_CRYPT_MIN_ROUNDS ge 5000" "SHA_CRYPT_MAX_ROUNDS ge 5000"
}

protected_links() {
    setting "$components_conf" fs.protected_hardlinks eq 1
    setting "$components_conf" fs.protected_symlinks eq 1
}
protected_files() {
    setting "$components_conf" fs.protected_fifos eq 2
    setting "$components_conf" fs.protected_regular eq 2
}
unprivileged_bpf() {
    # Never 1: once set, only a restart takes it back.
    ub_path=$(sysctl_path kernel.unprivileged_bpf_disabled)
    if [ -f "$ub_path" ] && [ "$(cat "$ub_path")" = 0 ]; then
        setting "$components_conf" kernel.unprivileged_bpf_disabled eq 2
    else
        setting "$components_conf" kernel.unprivileged_bpf_disabled ge 1
    fi
}

# ==== item 5: DDoS defence ===============================================================

ddos_conf=/etc/sysctl.d/99-xiuheng-ddos.conf

# net_conf KEY-OF-CONF OP WANT v4|v6|both: all, default and each interface now.
net_conf() {
    nc_name=$1 nc_op=$2 nc_want=$3
    case $4 in both | v4) setting "$ddos_conf" "net.ipv4.conf.all.$nc_name" "$nc_op" "$nc_want" "$(iface_paths ipv4 "$nc_name")"
                          setting "$ddos_conf" "net.ipv4.conf.default.$nc_name" "$nc_op" "$nc_want" ;; esac
    if [ -d /proc/sys/net/ipv6 ]; then
        case $4 in both | v6) setting "$ddos_conf" "net.ipv6.conf.all.$nc_name" "$nc_op" "$nc_want" "$(iface_paths ipv6 "$nc_name")"
                              setting "$ddos_conf" "net.ipv6.conf.default.$nc_name" "$nc_op" "$nc_want" ;; esac
    fi
}

# Strict reverse-path filtering drops the answers of a machine with more than one way out
# (two uplinks, asymmetric routes); such a machine gets the loose mode, which still drops
# spoofed sources no route leads back to.
rp_filter() {
    rp_ifaces=$(ip -o -4 addr show scope global 2>/dev/null | awk '{ print $2 }' | sort -u | wc -l)
    rp_defaults=$(ip -4 route show default 2>/dev/null | wc -l)
    if [ "$rp_ifaces" -gt 1 ] || [ "$rp_defaults" -gt 1 ]; then
        mark note "多出口主机，使用宽松模式 2"
        net_conf rp_filter ge 2 v4
    else
        net_conf rp_filter eq 1 v4
    fi
}

redirects_in() {
    net_conf accept_redirects eq 0 both
    net_conf secure_redirects eq 0 v4
}

item_ddos() {
    # CIS Debian 12 3.3.8 (3.3.x: network kernel parameters); ANSSI R12
    measure syncookies "net.ipv4.tcp_syncookies = 1（SYN Cookie 防护）" \
        setting "$ddos_conf" net.ipv4.tcp_syncookies eq 1
    # dev-sec sysctl-?; ANSSI R12
    measure syn_backlog "net.ipv4.tcp_max_syn_backlog ≥ 4096（半连接队列长度）" \
        setting "$ddos_conf" net.ipv4.tcp_max_syn_backlog ge 4096
    # ANSSI R12
    measure synack_retries "net.ipv4.tcp_synack_retries ≤ 2（SYN+ACK 重试次数）" \
        setting "$ddos_conf" net.ipv4.tcp_synack_retries le 2
    # CIS 3.3.7
    measure rp_filter "反向路径过滤（rp_filter）" rp_filter
    # CIS 3.3.5, 3.3.6
    measure redirects_in "不接受 ICMP 重定向（accept_redirects、secure_redirects）" redirects_in
    # CIS 3.3.2
    measure redirects_out "不发送 ICMP 重定向（send_redirects）" net_conf send_redirects eq 0 v4
    # CIS 3.3.8
    measure source_route "不接受源路由（accept_source_route）" net_conf accept_source_route eq 0 both
    # CIS 3.3.3
    measure broadcasts "net.ipv4.icmp_echo_ignore_broadcasts = 1（忽略广播 ping）" \
        setting "$ddos_conf" net.ipv4.icmp_echo_ignore_broadcasts eq 1
    # CIS 3.3.4
    measure bogus "net.ipv4.icmp_ignore_bogus_error_responses = 1（忽略伪造的 ICMP 错误）" \
        setting "$ddos_conf" net.ipv4.icmp_ignore_bogus_error_responses eq 1
    # CIS 3.3.9
    measure martians "记录异常来源地址的数据包（log_martians）" net_conf log_martians eq 1 v4
}

# ==== item 6: daily restart at 5:00 ======================================================

reboot_unit=/etc/systemd/system/xiuheng-daily-reboot
reboot_cron=/etc/cron.d/xiuheng-daily-reboot

# Persistent=false: a machine that was off at 5:00 is not restarted when it comes up.
reboot_units() {
    put_file "$reboot_unit.service" 644 \
"[Unit]
Description=岫衡服务器安全加固：每天定时重新启动

[Service]
Type=oneshot
ExecStart=/bin/systemctl --no-block reboot
"
    put_file "$reboot_unit.timer" 644 \
"[Unit]
Description=岫衡服务器安全加固：每天 5:00 重新启动

[Timer]
OnCalendar=*-*-* 05:00:00
AccuracySec=1min
Persistent=false

[Install]
WantedBy=timers.target
"
}

reboot_timer_on() {
    put_link /etc/systemd/system/timers.target.wants/xiuheng-daily-reboot.timer "$reboot_unit.timer" || return
    [ "$mode" = apply ] && [ "$st" = changed ] || return 0
    keep_dir && echo xiuheng-daily-reboot.timer >"$bk/stop"
    systemctl daemon-reload
    systemctl start xiuheng-daily-reboot.timer || mark fail "定时器未能启动"
}

reboot_cron_entry() {
    put_file "$reboot_cron" 600 \
"# 岫衡服务器安全加固：每天 5:00 重新启动（还原：Main.bat restore 6%）
SHELL=/bin/sh
PATH=/usr/sbin:/usr/bin:/sbin:/bin
0 5 * * * root /sbin/shutdown -r now
"
}

# cron reads /etc/cron.d only while it runs: it must be installed and started at boot.
cron_enabled() {
    if ! [ -x /usr/sbin/cron ] && ! [ -x /usr/sbin/crond ]; then
        mark fail "未安装 cron，重启任务不会执行"
        return
    fi
    unit_installed cron.service || return 0
    if unit_masked cron.service; then
        mark fail "cron 服务已被屏蔽"
        return
    fi
    [ -e /etc/systemd/system/multi-user.target.wants/cron.service ] && return 0
    mark note "启用 cron"
    put_link /etc/systemd/system/multi-user.target.wants/cron.service /lib/systemd/system/cron.service
    mark later
}

item_reboot() {
    # A schedule of the operators' choosing, not a baseline's: restarts pick up kernel and
    # library updates and the settings of items 4 and 5 that wait for a restart.
    if [ "$systemd_running" = yes ]; then
        measure reboot_units "每天 5:00 重启的 systemd 定时器单元" reboot_units
        measure reboot_timer "启用定时器 xiuheng-daily-reboot.timer" reboot_timer_on
    else
        measure reboot_cron "每天 5:00 重启的计划任务 $reboot_cron" reboot_cron_entry
        measure cron_enabled "计划任务服务 cron 开机启动" cron_enabled
    fi
}

# ==== the run =============================================================================

# One apply or restore at a time on this machine (the window and a fleet run, say): the
# lock is on /var/backups itself, so that it leaves nothing behind.
if [ "$mode" != check ] && [ "$is_root" = yes ] && command -v flock >/dev/null; then
    [ -d /var/backups ] || mkdir -m 755 /var/backups
    exec 9</var/backups && flock 9
fi

case $item in
    1) item_files ;;
    2) item_folders ;;
    3) item_services ;;
    4) item_components ;;
    5) item_ddos ;;
    6) item_reboot ;;
    *)
        say "用法：Main.bat [check|restore] 项目编号%（项目编号为 1 到 6，例如 Main.bat 3%）"
        exit 2
        ;;
esac

[ "$mode" = restore ] && run_restores
exit $failed
