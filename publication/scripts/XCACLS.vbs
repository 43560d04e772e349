#!/bin/sh
# XCACLS.vbs: the permission-reporting helper of Main.bat.
# Prints one CR LF line about one file or directory: its mode and owner, and, when asked,
# how they compare with a recommended mode. It only looks; it changes nothing.
#
#   sh XCACLS.vbs PATH [WIDEST-MODE [REQUIRED-BITS [OWNER]]]
#
# WIDEST-MODE: octal mode the entry should not be wider than (e.g. 0640);
# REQUIRED-BITS: octal bits that must be set (e.g. 1000, the sticky bit), or "-" for none;
# OWNER: the user that should own it (e.g. root).

exec 2>/dev/null
LC_ALL=C
export LC_ALL

say() { printf '%s\r\n' "$*"; }

path=${1-}
widest=${2-}
required=${3-}
owner_wanted=${4-}
[ "$required" = "-" ] && required=

if [ -z "$path" ]; then
    say "用法：XCACLS.vbs 路径 [建议的最宽权限(八进制) [必须具备的权限位(八进制) [应有的属主]]]"
    exit 0
fi

if [ ! -e "$path" ]; then
    say "$path：未检测到该文件或目录，无需检查"
    exit 0
fi

info=$(stat -L -c '%a %U %G' -- "$path")
case $info in
    [0-7]*' '*' '*) ;;
    *)
        say "$path：存在，但未检测到权限信息（stat 不可用）"
        exit 0
        ;;
esac

mode=${info%% *}
rest=${info#* }
user=${rest%% *}
group=${rest#* }
mode_text=$(printf '%04o' "$((0$mode))")
report="$path  权限 $mode_text  属主 $user:$group"

problems=
if [ -n "$widest" ]; then
    wider=$(( 0$mode & ~0$widest & 07777 ))
    if [ "$wider" -ne 0 ]; then
        problems="${problems}权限宽于建议的 $(printf '%04o' "$((0$widest))")；"
    fi
fi
if [ -n "$required" ]; then
    lacking=$(( 0$required & ~0$mode & 07777 ))
    if [ "$lacking" -ne 0 ]; then
        problems="${problems}缺少权限位 $(printf '%04o' "$lacking")；"
    fi
fi
if [ -n "$owner_wanted" ] && [ "$user" != "$owner_wanted" ]; then
    problems="${problems}属主应为 $owner_wanted；"
fi

if [ -n "$problems" ]; then
    say "$report  —— 警告：${problems%；}（仅报告，未作修改）"
elif [ -n "$widest" ] || [ -n "$required" ] || [ -n "$owner_wanted" ]; then
    say "$report  —— 符合建议"
else
    say "$report"
fi
