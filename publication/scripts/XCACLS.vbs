#!/bin/sh
# XCACLS.vbs: the permission helper of Main.bat.
# Brings the mode and owner of one file or directory within what a measure asks, keeps the
# prior ones so that a restore can put them back, and puts them back.
#
#   sh XCACLS.vbs apply   RECORDS PATH WIDEST SET OWNER GROUPS
#   sh XCACLS.vbs check   RECORDS PATH WIDEST SET OWNER GROUPS
#   sh XCACLS.vbs restore RECORDS
#
# WIDEST  octal mode the entry may not exceed: every bit outside it is cleared (0640 takes
#         the write bit from the group and everything from others, and set-id bits too)
# SET     octal bits that must be set (1000, the sticky bit), or "-"
# OWNER   user that must own the entry, or "-" to leave the owner alone
# GROUPS  groups allowed to own it, separated by commas, or "-": when the present group is
#         not one of them, the first of them that exists on this machine is given
# RECORDS file of "mode uid gid path" lines: the first state seen of each path changed.
#         Written only when something changes; its folder is made (0700) when needed.
#
# apply and check print one line, "STATE<TAB>detail", and exit with a code for STATE:
#   0  ok        already as asked
#   10 changed   changed now (apply)
#   11 would     would be changed (check); nothing was touched
#   20 missing   no such path
#   21 link      a symbolic link: never followed, never changed
#   1  failed    the detail says why
# restore puts back every path of RECORDS, newest record last, and exits 0, or 1 if one of
# them could not be put back (the others still are). Paths since removed are left alone.

exec 2>/dev/null
LC_ALL=C
export LC_ALL
PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
export PATH
umask 077


result() { # CODE STATE DETAIL
    printf '%s\t%s\n' "$2" "$3"
    exit "$1"
}

octal() { printf '%04o' "$1"; }

# The first group of a comma-separated list that exists here.
first_group() {
    fg_list=$1
    while [ -n "$fg_list" ]; do
        fg_name=${fg_list%%,*}
        if getent group "$fg_name" >/dev/null; then
            echo "$fg_name"
            return 0
        fi
        case $fg_list in
            *,*) fg_list=${fg_list#*,} ;;
            *) fg_list= ;;
        esac
    done
    return 1
}

restore_all() {
    records=$1
    [ -f "$records" ] || exit 0
    failed=0
    while IFS=' ' read -r r_mode r_uid r_gid r_path; do
        [ -n "$r_path" ] || continue
        [ -e "$r_path" ] && [ ! -L "$r_path" ] || continue
        # Owner first: chown clears the set-id bits that chmod then puts back.
        chown "$r_uid:$r_gid" "$r_path" && chmod "$r_mode" "$r_path" || failed=1
    done <"$records"
    exit $failed
}

mode=${1-}
records=${2-}
case $mode in
    restore) restore_all "$records" ;;
    apply | check) ;;
    *) result 1 failed "用法：XCACLS.vbs apply|check 记录文件 路径 最宽权限 必需权限位 属主 属组 | restore 记录文件" ;;
esac

path=${3-}
widest=${4-}
set_bits=${5-}
owner=${6-}
groups=${7-}
[ -n "$path" ] && [ -n "$records" ] && [ -n "$widest" ] ||
    result 1 failed "XCACLS.vbs：参数不全"
[ "$set_bits" = - ] && set_bits=0
[ "$owner" = - ] && owner=
[ "$groups" = - ] && groups=

if [ -L "$path" ]; then
    result 21 link "$path 是符号链接，未修改"
fi
[ -e "$path" ] || result 20 missing "$path 不存在"

info=$(stat -c '%a %u %g %U %G' -- "$path")
case $info in
    [0-7]*' '*' '*' '*' '*) ;;
    *) result 1 failed "$path 无法读取权限信息" ;;
esac
set -- $info
cur_mode=$((0$1))
cur_uid=$2
cur_gid=$3
cur_user=$4
cur_group=$5

new_mode=$(( (cur_mode & 0$widest) | 0$set_bits ))
new_user=$cur_user
new_group=$cur_group
if [ -n "$owner" ] && [ "$cur_user" != "$owner" ]; then
    getent passwd "$owner" >/dev/null || result 1 failed "用户 $owner 不存在"
    new_user=$owner
fi
if [ -n "$groups" ]; then
    case ",$groups," in
        *",$cur_group,"*) ;;
        *) new_group=$(first_group "$groups") || result 1 failed "属组 $groups 均不存在" ;;
    esac
fi

before="$(octal $cur_mode) $cur_user:$cur_group"
after="$(octal $new_mode) $new_user:$new_group"
[ "$before" = "$after" ] && result 0 ok "$path $before"

if [ "$mode" = check ]; then
    result 11 would "$path $before→$after"
fi

# Keep the first state of the path, once.
mkdir -p "${records%/*}" || result 1 failed "无法建立备份目录 ${records%/*}"
if ! [ -f "$records" ] || ! awk -v p="$path" '{ sub(/^[^ ]+ [^ ]+ [^ ]+ /, "") } $0 == p { found = 1 } END { exit !found }' "$records"; then
    printf '%04o %s %s %s\n' "$cur_mode" "$cur_uid" "$cur_gid" "$path" >>"$records" ||
        result 1 failed "无法写入备份 $records"
fi

if [ "$new_user:$new_group" != "$cur_user:$cur_group" ]; then
    err=$(chown -- "$new_user:$new_group" "$path" 2>&1) || result 1 failed "$path：${err:-chown 失败}"
fi
err=$(chmod -- "$(octal $new_mode)" "$path" 2>&1) || result 1 failed "$path：${err:-chmod 失败}"
result 10 changed "$path $before→$after"
