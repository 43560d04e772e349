#!/bin/sh
# Main.bat: the sample hardening batch, a safe demonstration.
# Started as:  sh <script directory>/Main.bat N%   with N the item number 1 to 6.
# Each item checks, on this machine, the measures its title names and writes one CR LF line
# per measure; the number of lines of every item is fixed (the Steps list of system.ini
# counts them), whatever the machine has or lacks. It only reads: nothing is written,
# no service, module, setting or schedule is changed, and nothing goes over the network.
#
#   1 system danger-file permissions    10 lines
#   2 danger-folder permissions         10 lines
#   3 danger services                    7 lines
#   4 danger components (kernel modules and sysctl settings)   14 lines
#   5 DDoS defence (SYN flood settings)  8 lines
#   6 daily restart at 5:00              5 lines
# Any other argument: one line of usage text.

exec 2>/dev/null
LC_ALL=C
export LC_ALL

say() { printf '%s\r\n' "$*"; }

case $0 in
    */*) here=${0%/*} ;;
    *) here=. ;;
esac
helper=$here/XCACLS.vbs
cr=$(printf '\r')
nl='
'

item=${1-}
item=${item%\%}

# One line from the permission helper: its first line, or a line of our own without it.
permission_line() {
    if [ -f "$helper" ]; then
        pl_out=$(sh "$helper" "$@")
        pl_out=${pl_out%%"$nl"*}
        pl_out=${pl_out%"$cr"}
        if [ -n "$pl_out" ]; then
            say "$pl_out"
            return
        fi
    fi
    say "$1：权限检查助手 XCACLS.vbs 未检测到，无法检查"
}

# ---- item 1 and 2: permissions --------------------------------------------------------

danger_files() {
    permission_line /etc/passwd 0644 - root
    permission_line /etc/shadow 0640 - root
    permission_line /etc/group 0644 - root
    permission_line /etc/gshadow 0640 - root
    permission_line /etc/sudoers 0440 - root
    permission_line /etc/crontab 0644 - root
    permission_line /etc/ssh/sshd_config 0644 - root
    permission_line /etc/login.defs 0644 - root
    permission_line /bin/su 4755 - root
    permission_line /usr/bin/crontab 2755 - root
}

danger_folders() {
    permission_line /tmp 1777 1000 root
    permission_line /var/tmp 1777 1000 root
    permission_line /dev/shm 1777 1000 root
    permission_line /root 0700 - root
    permission_line /etc/cron.d 0755 - root
    permission_line /etc/cron.daily 0755 - root
    permission_line /etc/sudoers.d 0755 - root
    permission_line /etc/ssh 0755 - root
    permission_line /var/log 0775 - root
    permission_line /boot 0755 - root
}

# ---- item 3: services -----------------------------------------------------------------

process_names=
process_names_read=no
read_process_names() {
    [ "$process_names_read" = yes ] && return
    process_names_read=yes
    for rp_comm in /proc/[0-9]*/comm; do
        rp_name=$(cat "$rp_comm")
        [ -n "$rp_name" ] && process_names="$process_names$rp_name$nl"
    done
}

# Succeeds when a process of one of the given names runs.
process_running() {
    read_process_names
    for pr_name in "$@"; do
        case $nl$process_names in
            *"$nl$pr_name$nl"*) return 0 ;;
        esac
    done
    return 1
}

# port_state PROTOCOL PORT: prints "yes" (someone listens or is bound), "no", or "unknown".
port_state() {
    ps_proto=$1
    ps_hex=$(printf '%04X' "$2")
    ps_files=
    for ps_f in /proc/net/$ps_proto /proc/net/${ps_proto}6; do
        [ -r "$ps_f" ] && ps_files="$ps_files $ps_f"
    done
    if [ -z "$ps_files" ] || ! command -v awk >/dev/null; then
        echo unknown
        return
    fi
    # TCP: state 0A is LISTEN. UDP has no listening state: a bound local port counts.
    # shellcheck disable=SC2086
    awk -v port="$ps_hex" -v proto="$ps_proto" '
        FNR > 1 {
            n = split($2, a, ":")
            if (a[n] == port && (proto != "tcp" || $4 == "0A")) found = 1
        }
        END { print (found ? "yes" : "no") }' $ps_files
}

# installed PATH...: succeeds when one of the programs is present.
installed() {
    for in_path in "$@"; do
        [ -e "$in_path" ] && return 0
    done
    return 1
}

# service_line TITLE "PROCESS NAMES" "PROTO:PORT ..." "PROGRAM PATHS"
service_line() {
    sl_title=$1
    sl_running=no
    # shellcheck disable=SC2086
    process_running $2 && sl_running=yes

    sl_listening=
    sl_unknown=
    for sl_pp in $3; do
        sl_state=$(port_state "${sl_pp%%:*}" "${sl_pp#*:}")
        case $sl_state in
            yes) sl_listening="$sl_listening ${sl_pp#*:}/${sl_pp%%:*}" ;;
            unknown) sl_unknown=yes ;;
        esac
    done

    sl_installed=no
    # shellcheck disable=SC2086
    installed $4 && sl_installed=yes

    if [ "$sl_running" = yes ] || [ -n "$sl_listening" ]; then
        sl_what=
        [ "$sl_running" = yes ] && sl_what="进程正在运行"
        [ -n "$sl_listening" ] && sl_what="${sl_what:+$sl_what，}端口${sl_listening} 正在监听"
        say "$sl_title：$sl_what —— 警告：建议停用（仅报告，未作修改）"
    elif [ "$sl_installed" = yes ]; then
        say "$sl_title：已安装但未运行 —— 建议卸载（仅报告，未作修改）"
    elif [ "$sl_unknown" = yes ]; then
        say "$sl_title：未运行，未安装，端口状态未检测到 —— 安全"
    else
        say "$sl_title：未运行，未安装，端口未监听 —— 安全"
    fi
}

danger_services() {
    service_line "telnet 远程登录服务" "in.telnetd telnetd" "tcp:23" \
        "/usr/sbin/in.telnetd /usr/sbin/telnetd"
    service_line "rsh/rlogin/rexec 远程命令服务" "in.rshd in.rlogind in.rexecd rshd rlogind rexecd" \
        "tcp:512 tcp:513 tcp:514" "/usr/sbin/in.rshd /usr/sbin/in.rlogind /usr/sbin/in.rexecd"
    service_line "FTP 文件传输服务" "vsftpd proftpd pure-ftpd in.ftpd ftpd" "tcp:21" \
        "/usr/sbin/vsftpd /usr/sbin/proftpd /usr/sbin/pure-ftpd /usr/sbin/in.ftpd"
    service_line "TFTP 简单文件传输服务" "in.tftpd tftpd atftpd" "udp:69" \
        "/usr/sbin/in.tftpd /usr/sbin/atftpd"
    service_line "inetd/xinetd 超级服务" "xinetd inetd inetutils-inetd" "" \
        "/usr/sbin/xinetd /usr/sbin/inetd /usr/sbin/inetutils-inetd"
    service_line "rpcbind/portmap 远程过程调用服务" "rpcbind portmap" "tcp:111" \
        "/usr/sbin/rpcbind /sbin/rpcbind /sbin/portmap"
    service_line "SNMP 网络管理服务" "snmpd" "udp:161" "/usr/sbin/snmpd"
}

# ---- item 4 and 5: kernel modules and settings ----------------------------------------

module_line() {
    ml_name=$1
    ml_title=$2
    ml_key=$(printf '%s' "$ml_name" | tr - _)
    ml_pattern="^[[:space:]]*(install[[:space:]]+$ml_name[[:space:]]+/(usr/)?bin/(true|false)|blacklist[[:space:]]+$ml_name)([[:space:]]|\$)"
    ml_pattern=$(printf '%s' "$ml_pattern" | sed 's/[-_]/[-_]/g')

    ml_blocked=no
    for ml_conf in /etc/modprobe.d/*.conf /lib/modprobe.d/*.conf /usr/lib/modprobe.d/*.conf; do
        [ -r "$ml_conf" ] || continue
        if grep -Eq "$ml_pattern" "$ml_conf"; then
            ml_blocked=yes
            break
        fi
    done
    ml_blocked_text=未禁止加载
    [ "$ml_blocked" = yes ] && ml_blocked_text=已禁止加载

    if [ ! -r /proc/modules ]; then
        say "内核模块 $ml_name（$ml_title）：加载状态未检测到，$ml_blocked_text"
    elif grep -q "^$ml_key " /proc/modules; then
        say "内核模块 $ml_name（$ml_title）：已加载，$ml_blocked_text —— 警告：建议卸载并禁用（仅报告，未作修改）"
    elif [ "$ml_blocked" = yes ]; then
        say "内核模块 $ml_name（$ml_title）：未加载，$ml_blocked_text —— 符合建议"
    else
        say "内核模块 $ml_name（$ml_title）：未加载，$ml_blocked_text —— 建议在 /etc/modprobe.d 中禁用（仅报告，未作修改）"
    fi
}

# setting_line NAME eq|ge|le VALUE TITLE
setting_line() {
    st_name=$1
    st_op=$2
    st_want=$3
    st_title=$4
    st_file=/proc/sys/$(printf '%s' "$st_name" | tr . /)
    st_value=
    [ -r "$st_file" ] && st_value=$(cat "$st_file")
    case $st_value in
        '' | *[!0-9]*)
            say "$st_name（$st_title）：未检测到该设置"
            return
            ;;
    esac
    case $st_op in
        eq) st_ok=$([ "$st_value" -eq "$st_want" ] && echo yes); st_rule="= $st_want" ;;
        ge) st_ok=$([ "$st_value" -ge "$st_want" ] && echo yes); st_rule=">= $st_want" ;;
        le) st_ok=$([ "$st_value" -le "$st_want" ] && echo yes); st_rule="<= $st_want" ;;
    esac
    if [ "$st_ok" = yes ]; then
        say "$st_name（$st_title）：当前值 $st_value —— 符合建议（$st_rule）"
    else
        say "$st_name（$st_title）：当前值 $st_value —— 警告：建议 $st_rule（仅报告，未作修改）"
    fi
}

danger_components() {
    module_line usb-storage "USB 存储设备"
    module_line dccp "DCCP 协议"
    module_line sctp "SCTP 协议"
    module_line rds "RDS 协议"
    module_line tipc "TIPC 协议"
    module_line cramfs "cramfs 文件系统"
    setting_line kernel.randomize_va_space eq 2 "地址空间随机化"
    setting_line kernel.kptr_restrict ge 1 "隐藏内核地址"
    setting_line kernel.dmesg_restrict eq 1 "限制读取内核日志"
    setting_line fs.suid_dumpable eq 0 "禁止特权程序转储内存"
    setting_line net.ipv4.ip_forward eq 0 "关闭 IP 转发"
    setting_line net.ipv4.conf.all.accept_redirects eq 0 "不接受 ICMP 重定向"
    setting_line net.ipv4.conf.all.send_redirects eq 0 "不发送 ICMP 重定向"
    setting_line net.ipv4.conf.all.accept_source_route eq 0 "不接受源路由"
}

ddos_settings() {
    setting_line net.ipv4.tcp_syncookies eq 1 "SYN Cookie 防护"
    setting_line net.ipv4.tcp_max_syn_backlog ge 4096 "半连接队列长度"
    setting_line net.ipv4.tcp_synack_retries le 2 "SYN+ACK 重试次数"
    setting_line net.ipv4.tcp_syn_retries le 3 "SYN 重试次数"
    setting_line net.core.somaxconn ge 1024 "连接队列上限"
    setting_line net.ipv4.conf.all.rp_filter ge 1 "反向路径过滤"
    setting_line net.ipv4.icmp_echo_ignore_broadcasts eq 1 "忽略广播 ping"
    setting_line net.ipv4.icmp_ignore_bogus_error_responses eq 1 "忽略伪造的 ICMP 错误"
}

# ---- item 6: daily restart at 5:00 ----------------------------------------------------

# Minute 0, hour 5, every day, and a reboot or shutdown in the command.
restart_entry='^[[:space:]]*0{1,2}[[:space:]]+0?5[[:space:]]+\*[[:space:]]+\*[[:space:]]+\*[[:space:]].*(reboot|shutdown)'
restart_found=no

# crontab_line TITLE FILE...: looks for the entry in readable files.
crontab_line() {
    cl_title=$1
    shift
    cl_seen=no
    cl_entry=
    for cl_file in "$@"; do
        [ -f "$cl_file" ] && [ -r "$cl_file" ] || continue
        cl_seen=yes
        cl_match=$(grep -Em1 "$restart_entry" "$cl_file")
        if [ -n "$cl_match" ]; then
            cl_entry="$cl_file：$(printf '%s' "$cl_match" | tr -s '\t ' '  ' | tr -d '\r')"
            break
        fi
    done
    if [ -n "$cl_entry" ]; then
        restart_found=yes
        say "$cl_title：已设置每日 5:00 重启（$cl_entry）"
    elif [ "$cl_seen" = yes ]; then
        say "$cl_title：未找到每日 5:00 重启任务"
    else
        say "$cl_title：未检测到"
    fi
}

daily_restart() {
    if process_running cron crond anacron; then
        say "计划任务服务：正在运行"
    else
        say "计划任务服务：未检测到 cron 进程 —— 计划任务可能不会执行"
    fi
    crontab_line "系统计划任务 /etc/crontab" /etc/crontab
    crontab_line "计划任务目录 /etc/cron.d" /etc/cron.d/*
    if [ -d /var/spool/cron/crontabs ] && [ ! -r /var/spool/cron/crontabs ]; then
        say "用户计划任务 /var/spool/cron/crontabs：无权读取（需要管理员权限）"
    else
        crontab_line "用户计划任务 /var/spool/cron/crontabs" /var/spool/cron/crontabs/*
    fi
    if [ "$restart_found" = yes ]; then
        say "结论：已设置每日 5:00 自动重启 —— 符合建议"
    else
        say "结论：未设置每日 5:00 自动重启 —— 建议加入计划任务：0 5 * * * root /sbin/shutdown -r now（仅报告，未作修改）"
    fi
}

case $item in
    1) danger_files ;;
    2) danger_folders ;;
    3) danger_services ;;
    4) danger_components ;;
    5) ddos_settings ;;
    6) daily_restart ;;
    *) say "用法：Main.bat 项目编号%（项目编号为 1 到 6，例如 Main.bat 3%）" ;;
esac
exit 0
