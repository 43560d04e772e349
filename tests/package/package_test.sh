#!/usr/bin/env bash
# The Debian package, built with ./scripts/package (which fails on any lintian error or
# warning) and installed for real into a throwaway Debian 12 root (scripts/throwaway-root):
#
#   the .deb     what it holds and what it leaves to the tool: the executable in /opt/xiuheng
#                and /usr/bin/xiuheng pointing at it, the samples under /usr/share/xiuheng and
#                none of the tool's own files; a menu entry, polkit action, icons and AppStream
#                metadata that their validators accept and that agree with each other; the
#                sample publication signed with the key the executable trusts.
#   install      `apt-get install ./xiuheng_….deb` in a copy of the root that reaches the
#                mirror (throwaway-root online): apt must bring every library it needs.
#   run          in private namespaces without network (throwaway-root enter): started as
#                nobody, one line and exit 1; started as root under Xvfb, the window comes up
#                and the scripts are unpacked from the files beside the installed executable.
#                Nothing but the close button is clicked.
#   upgrade      a higher version (the same package repacked, with other samples) and then
#                the same version again keep a changed system.ini and System.dll.
#   remove       dpkg's files go; the tool's own files stay as they were.
#   purge        the tool's own files and /opt/xiuheng go too; so does a purge straight
#                from an installed package.
# Exit 77 (skipped) when not root.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
source "$src/tests/common/nginx.sh"
tr_root=$src/scripts/throwaway-root

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { # DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else fail "$what"; fi
}
finish() {
    [ "$failures" = 0 ] || { echo "$failures failure(s)"; exit 1; }
    exit 0
}

home=/opt/xiuheng
samples=/usr/share/xiuheng
owned_by_tool=(system.ini System.dll OutPut.dll)
# What dpkg installs, by the package's own paths (checked present, then gone on remove).
dpkg_files=(
    /opt/xiuheng/xiuheng /usr/bin/xiuheng /usr/share/xiuheng/system.ini
    /usr/share/applications/org.xiuheng.xiuheng.desktop
    /usr/share/polkit-1/actions/org.xiuheng.xiuheng.policy
    /usr/share/metainfo/org.xiuheng.xiuheng.metainfo.xml
    /usr/share/icons/hicolor/48x48/apps/xiuheng.png /usr/share/man/man1/xiuheng.1.gz
)

status_of() { # ROOT: dpkg's status and version of the package, or nothing
    chroot "$1" dpkg-query -W -f='${Status} ${Version}' xiuheng 2>/dev/null
}

# ---------------------------------------------------------------------------------------
# The .deb's contents, unpacked beside it (no root needed for these).
check_deb() { # DEB
    local deb=$1 x=$work/unpacked
    dpkg-deb -x "$deb" "$x"
    local listing
    listing=$(dpkg-deb -c "$deb")

    check "the executable in $home" test -x "$x$home/xiuheng"
    check "/usr/bin/xiuheng points at it" \
        test "$(cd "$x/usr/bin" && readlink xiuheng)" = "$home/xiuheng"
    local f
    for f in "${owned_by_tool[@]}"; do
        check "$f is the tool's own, not dpkg's" bash -c "! grep -q ' \\./opt/xiuheng/$f\$' <<<\"\$1\"" _ "$listing"
        check "the sample $f ships in $samples" test -s "$x$samples/$f"
    done
    check "the sample system.ini is the publication's" cmp -s "$x$samples/system.ini" "$src/publication/scripts/system.ini"
    check "the sample packed scripts are those of the sample publication" \
        cmp -s "$x$samples/System.dll" "$x$samples/www/zelmoc_/zelmoc_safety_try/System.dll"

    # The shipped publication verifies with the shipped key (that the installed executable
    # trusts it too, its update check shows: run_installed).
    check "the sample publication is signed with the shipped key" \
        minisign -Vq -p "$x$samples/update-key.pub" -m "$x$samples/www/zelmoc_/zelmoc_safety_try/Version.inf"

    # Menu entry, polkit action, icons, AppStream: valid, and naming each other.
    local desktop=$x/usr/share/applications/org.xiuheng.xiuheng.desktop
    local policy=$x/usr/share/polkit-1/actions/org.xiuheng.xiuheng.policy
    local metainfo=$x/usr/share/metainfo/org.xiuheng.xiuheng.metainfo.xml
    check "desktop-file-validate accepts the menu entry" desktop-file-validate "$desktop"
    check "the menu entry starts the tool through pkexec" \
        test "$(sed -n 's/^Exec=//p' "$desktop")" = "pkexec $home/xiuheng"
    local xp='//action[@id="org.xiuheng.xiuheng.run"]'
    check "the polkit action is for the executable pkexec starts" \
        test "$(xmllint --xpath "string($xp/annotate[@key='org.freedesktop.policykit.exec.path'])" "$policy")" = "$home/xiuheng"
    check "the polkit action lets the tool open its window" \
        test "$(xmllint --xpath "string($xp/annotate[@key='org.freedesktop.policykit.exec.allow_gui'])" "$policy")" = true
    check "the polkit action asks for the administrator, kept for a while" \
        test "$(xmllint --xpath "string($xp/defaults/allow_active)" "$policy")" = auth_admin_keep
    local icon size
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    for size in 16 22 24 32 48 64 128 256; do
        check "the ${size}px icon is ${size}x${size}" \
            test "$(identify -format '%wx%h' "$x/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png" 2>/dev/null)" = "${size}x${size}"
    done
    check "appstreamcli accepts the metainfo" appstreamcli validate --no-net "$metainfo"
    check "the metainfo's release is the package's version" \
        test "$(xmllint --xpath 'string(//releases/release[1]/@version)' "$metainfo")" = "$(dpkg-deb -f "$deb" Version)"
    local shot
    shot=$(xmllint --xpath 'string(//screenshot[@type="default"]/image)' "$metainfo")
    # The same picture (dh_strip_nondeterminism rewrites a PNG's metadata, not its pixels).
    check "the metainfo's screenshot ($shot) is the README's, on the shipped site" \
        test "$(compare -metric AE "$x$samples/www/${shot##*/}" "$src/docs/screenshot.png" null: 2>&1)" = 0
}

# A higher version of the same package, with samples of its own, so that an upgrade shows
# whether the maintainer scripts put anything over the tool's files.
repack_higher() { # DEB OUTPUT-DEB VERSION
    local d=$work/repack
    dpkg-deb -R "$1" "$d"
    sed -i "s/^Version: .*/Version: $3/" "$d/DEBIAN/control"
    sed -i 's/^ClientVersion=.*/ClientVersion=2099.01.01/' "$d$samples/system.ini"
    printf '\n# a later sample\n' >>"$d$samples/System.dll"
    (cd "$d" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | LC_ALL=C sort -z | xargs -0 md5sum) \
        >"$d/DEBIAN/md5sums"
    dpkg-deb --root-owner-group -b "$d" "$2" >/dev/null
}

# ---------------------------------------------------------------------------------------
# In the copy that reaches the mirror: apt installs the package and what it depends on.
install_online() { # DEB
    local r=$XH_ROOT
    cp "$1" "$r/tmp/"
    # No service starts in a root without its init.
    printf '#!/bin/sh\nexit 101\n' >"$r/usr/sbin/policy-rc.d"
    chmod +x "$r/usr/sbin/policy-rc.d"
    chroot "$r" apt-get update -qq || { echo "FAIL: apt-get update"; exit 1; }
    DEBIAN_FRONTEND=noninteractive chroot "$r" apt-get install -y -qq --no-install-recommends \
        "/tmp/${1##*/}" >"$work/apt-install.log" 2>&1 ||
        { tail -30 "$work/apt-install.log"; echo "FAIL: apt-get install ./${1##*/}"; exit 1; }
    echo "ok: apt-get install ./${1##*/} ($(grep -c '^Setting up' "$work/apt-install.log") packages set up)"
}

# ---------------------------------------------------------------------------------------
# Without network, in private PID namespace: the installed tool and the package's life.
xvfb_pid=
app_pid=
stop_inside() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    # TERM, so that Xvfb takes its lock and socket away from the shared /tmp.
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    [ -s "$work/nginx/nginx.pid" ] && kill "$(cat "$work/nginx/nginx.pid")" 2>/dev/null
    wait 2>/dev/null
}

start_xvfb() { # ROOT
    local fifo=$work/display
    : >"$fifo"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fifo" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    local i
    for i in $(seq 100); do
        [ -s "$fifo" ] && break
        sleep 0.1
    done
    [ -s "$fifo" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
    export DISPLAY=":$(tr -d '\n' <"$fifo")"
    mkdir -p "$1/tmp/.X11-unix"
    mount --bind /tmp/.X11-unix "$1/tmp/.X11-unix"
}

main_window() { # the installed tool's main window, once mapped
    local i wid
    for i in $(seq 300); do
        for wid in $(xdotool search --onlyvisible --classname '^xiuheng$' 2>/dev/null); do
            [ "$(xdotool getwindowname "$wid" 2>/dev/null)" = '岫衡服务器安全加固' ] && { echo "$wid"; return 0; }
        done
        sleep 0.1
    done
    return 1
}

# 帮助和支持 opens the menu, whose last item is 检测更新; the shipped publication's version
# must then be recorded, its packed files in place.
update_from_shipped_publication() { # ROOT WID PUBLICATION-DIR
    local r=$1 wid=$2 pub=$3 menu= w i WIDTH HEIGHT X Y SCREEN WINDOW
    xdotool mousemove --window "$wid" 530 60 sleep 0.1 click 1
    for i in $(seq 50); do
        for w in $(xdotool search --onlyvisible --classname '^xiuheng$' 2>/dev/null); do
            [ "$w" = "$wid" ] && continue
            eval "$(xdotool getwindowgeometry --shell "$w")"
            [ "$WIDTH" -gt 40 ] && [ "$HEIGHT" -gt 40 ] && [ "$WIDTH" -lt 1280 ] && { menu=$w; break; }
        done
        [ -n "$menu" ] && break
        sleep 0.1
    done
    [ -n "$menu" ] || { fail "the menu did not open"; return; }
    eval "$(xdotool getwindowgeometry --shell "$menu")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT * 7 / 8)) sleep 0.2 click 1
    local version
    version=$(sed -n 's/^ClientVersion=//p' "$pub/Version.inf" | tr -d '\r')
    for i in $(seq 100); do
        grep -q "^ClientVersion=$version" "$r$home/system.ini" && break
        sleep 0.1
    done
    check "the update check took the shipped publication (ClientVersion=$version): the executable trusts its key" \
        grep -q "^ClientVersion=$version" "$r$home/system.ini"
    check "the update fetched both packed files" \
        test "$(grep -c 'GET /zelmoc_/zelmoc_safety_try/\(System\|OutPut\).dll ' "$work/nginx/logs/access.log")" = 2
}

run_installed() { # ROOT
    local r=$1 out rc
    # As anyone but root: one line on stderr, exit 1, before any window.
    out=$(chroot --userspec=nobody:nogroup "$r" env -i DISPLAY="$DISPLAY" PATH=/usr/bin:/bin xiuheng 2>&1 >/dev/null)
    rc=$?
    check "as nobody it exits 1 (exit $rc)" test "$rc" = 1
    check "as nobody it says why, in one line: $out" \
        bash -c '[ "$(printf "%s\n" "$1" | wc -l)" = 1 ] && grep -q "root" <<<"$1"' _ "$out"

    # The shipped sample publication, served on this namespace's loopback (the package's
    # update host is localhost), and an operator's older version: the update check must take
    # it, which it does only when the installed executable trusts the key it was signed with.
    local pub=$r$samples/www zelmoc=zelmoc_/zelmoc_safety_try signed=0
    [ -e "$pub/$zelmoc/Version.inf.minisig" ] && signed=1
    if [ "$signed" = 1 ]; then
        write_nginx_conf "$work/nginx" "127.0.0.1:80=$pub"
        /usr/sbin/nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" || fail "nginx did not start"
        sed -i 's/^ClientVersion=.*/ClientVersion=2000.01.01/' "$r$home/system.ini"
    else
        echo "skipped: the update check (the package was built with a publisher's key: its sample publication is unsigned)"
    fi

    chroot "$r" env -i DISPLAY="$DISPLAY" HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
        /usr/bin/xiuheng >"$work/app.log" 2>&1 &
    app_pid=$!
    local wid
    if ! wid=$(main_window); then
        cat "$work/app.log"
        fail "the installed tool's window did not appear"
        return
    fi
    echo "ok: the installed tool's window is up"
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    check "its window is 600x340 (${WIDTH}x$HEIGHT)" test "${WIDTH}x$HEIGHT" = 600x340
    [ -n "${XH_PACKAGE_SCREENSHOT:-}" ] && import -window root "$XH_PACKAGE_SCREENSHOT"
    # Unpacked at start-up from the packed files beside the executable the link leads to.
    check "Main.bat unpacked from $home/System.dll" cmp -s "$r/usr/local/sbin/Main.bat" "$src/publication/scripts/Main.bat"
    check "XCACLS.vbs unpacked from $home/OutPut.dll" cmp -s "$r/usr/local/sbin/XCACLS.vbs" "$src/publication/scripts/XCACLS.vbs"
    [ "$signed" = 1 ] && update_from_shipped_publication "$r" "$wid" "$pub/$zelmoc"

    # The close button (the round one at the bottom right), nothing else.
    xdotool mousemove --window "$wid" 582 322 sleep 0.1 click 1
    local i
    for i in $(seq 100); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$app_pid" 2>/dev/null; then
        fail "the installed tool did not end on its close button"
    else
        wait "$app_pid"
        check "closed, exit 0" test $? = 0
    fi
    app_pid=
    check "closing took the scripts away" test ! -e "$r/usr/local/sbin/Main.bat"
}

# The tool's own files as the operator left them, saved to compare with later.
change_tools_files() { # ROOT
    local r=$1
    printf '[Config]\r\nClientVersion=2030.01.01\r\nSteps=15,6,11,19,10,2\r\nCommandDone=1,1,0,0,0,-1\r\n' >"$r$home/system.ini"
    printf 'scripts an update brought\n' >"$r$home/System.dll"
    mkdir -p "$work/kept"
    local f
    for f in "${owned_by_tool[@]}"; do cp "$r$home/$f" "$work/kept/$f"; done
}

tools_files_kept() { # ROOT WHEN
    local f
    for f in "${owned_by_tool[@]}"; do
        check "$2: $home/$f kept" cmp -s "$1$home/$f" "$work/kept/$f"
    done
}

inside_offline() { # DEB DEB2 VERSION2
    local r=$XH_ROOT deb=$1 deb2=$2 v2=$3 v1 f
    trap stop_inside EXIT
    v1=$(dpkg-deb -f "$deb" Version)
    check "installed: $(status_of "$r")" test "$(status_of "$r")" = "install ok installed $v1"
    for f in "${owned_by_tool[@]}"; do
        check "postinst placed the sample $f" cmp -s "$r$home/$f" "$r$samples/$f"
        check "dpkg does not own $home/$f" bash -c "! chroot '$r' dpkg -S '$home/$f' >/dev/null 2>&1"
    done
    check "every library of the executable is there" \
        bash -c "! chroot '$r' ldd $home/xiuheng | grep 'not found'"

    start_xvfb "$r"
    run_installed "$r"

    # Upgrades: a higher version, then the same version again.
    change_tools_files "$r"
    cp "$deb2" "$r/tmp/"
    local round
    for round in "upgrade to $v2" "reinstall of $v2"; do
        if chroot "$r" dpkg -i "/tmp/${deb2##*/}" >"$work/dpkg.log" 2>&1; then
            echo "ok: $round"
        else
            cat "$work/dpkg.log"
            fail "$round"
        fi
        check "$round: $(status_of "$r")" test "$(status_of "$r")" = "install ok installed $v2"
        check "$round: the new samples are in $samples" grep -q 'ClientVersion=2099.01.01' "$r$samples/system.ini"
        tools_files_kept "$r" "$round"
    done

    # Remove: dpkg's files go, the tool's stay.
    DEBIAN_FRONTEND=noninteractive chroot "$r" apt-get remove -y -qq xiuheng >"$work/apt.log" 2>&1 ||
        { cat "$work/apt.log"; fail "apt-get remove"; }
    check "removed: $(status_of "$r")" test "$(status_of "$r")" = "deinstall ok config-files $v2"
    for f in "${dpkg_files[@]}" "$samples"; do
        check "remove took $f" test ! -e "$r$f" -a ! -L "$r$f"
    done
    tools_files_kept "$r" "remove"

    # Purge: all is gone.
    DEBIAN_FRONTEND=noninteractive chroot "$r" apt-get purge -y -qq xiuheng >"$work/apt.log" 2>&1 ||
        { cat "$work/apt.log"; fail "apt-get purge"; }
    check "purged: dpkg knows no xiuheng" test -z "$(status_of "$r" | grep -v '^unknown ok not-installed')"
    check "purge took $home" test ! -e "$r$home"

    # Installed afresh after the purge (the samples again, nothing of the earlier files),
    # then purged in one step.
    chroot "$r" dpkg -i "/tmp/${deb2##*/}" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "installing again"; }
    check "installed afresh: the sample system.ini" cmp -s "$r$home/system.ini" "$r$samples/system.ini"
    check "installed afresh: the sample System.dll" cmp -s "$r$home/System.dll" "$r$samples/System.dll"
    chroot "$r" dpkg --purge xiuheng >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg --purge"; }
    check "purged from installed: $home is gone" test ! -e "$r$home"
    check "purged from installed: so is /usr/bin/xiuheng" test ! -e "$r/usr/bin/xiuheng" -a ! -L "$r/usr/bin/xiuheng"
    finish
}

# ---------------------------------------------------------------------------------------
case ${1-} in
    --online) work=$2; install_online "$3"; exit ;;
    --offline) work=$2; inside_offline "$3" "$4" "$5"; exit ;;
esac

if [ "$(id -u)" != 0 ]; then
    echo "SKIP: the package is installed into throwaway roots, which need root (private namespaces)"
    exit 77
fi
work=$(mktemp -d /tmp/xh-package-test.XXXXXX)
trap 'rm -rf "$work"' EXIT

"$src/scripts/package" "$work/out" >"$work/package.log" 2>&1 ||
    { tail -40 "$work/package.log"; echo "FAIL: ./scripts/package"; exit 1; }
deb=$(tail -1 "$work/package.log")
[ -f "$deb" ] || { tail -20 "$work/package.log"; echo "FAIL: ./scripts/package named no package"; exit 1; }
echo "ok: built ${deb##*/}, lintian clean"

check_deb "$deb"

v2=$(dpkg-deb -f "$deb" Version)+1
deb2=$work/xiuheng_${v2}_$(dpkg-deb -f "$deb" Architecture).deb
repack_higher "$deb" "$deb2" "$v2"
check "the repacked version $v2 is higher" dpkg --compare-versions "$v2" gt "$(dpkg-deb -f "$deb" Version)"

mkdir -p "$work/root"
"$tr_root" online "$work/root" -- bash "$0" --online "$work" "$deb" || exit 1
"$tr_root" enter "$work/root" -- bash "$0" --offline "$work" "$deb" "$deb2" "$v2" || failures=$((failures + 1))
finish
