#!/usr/bin/env bash
# Builds the Debian package, installs it as a user would
# (apt-get install ./build/fanfile_*.deb), checks the installed launcher,
# metadata, icons and help text, starts the installed program on a
# 1024x768 X display until its main window is shown whole on the screen, ends
# it, and removes the package again. Started by scripts/test.sh.
# FANFILE_PLACEMENT_SHOT=file.png saves a picture of that screen.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-packages.sh appstream desktop-file-utils xvfb x11-utils file
bash scripts/package.sh
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
deb=$(pwd)/$(ls build/fanfile_*.deb)
start=$SECONDS

apt_install() { DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$deb" >/dev/null; }
apt_install || { $sudo apt-get update -qq && apt_install; }
display=""
xvfb=""
home=$(mktemp -d /tmp/fanfile-installed.XXXXXX)
cleanup() {
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$home"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq fanfile >/dev/null
}
trap cleanup EXIT
echo "== package installed in $((SECONDS - start)) s: $(dpkg-query -W -f='${Package} ${Version}, depends: ${Depends}' fanfile)"

failed=0
check() {
    if "$@" >/dev/null 2>&1; then echo "ok: $*"; else echo "FAILED: $*"; failed=1; fi
}
id=jp.quillmere.Fanfile
check test -x /usr/bin/fanfile
check test -s /usr/share/fanfile/ReadMe.txt
check desktop-file-validate /usr/share/applications/$id.desktop
check appstreamcli validate --no-net /usr/share/metainfo/$id.metainfo.xml
icon_size() { file "$1" | grep -q "PNG image data, $2 x $2,"; }
for size in 16 22 24 32 48 64 128 256 512; do
    check icon_size /usr/share/icons/hicolor/${size}x${size}/apps/$id.png "$size"
done
check grep -q "<svg" /usr/share/icons/hicolor/scalable/apps/$id.svg
check test "$(dpkg-query -W -f='${Recommends}' fanfile)" = xdg-utils
# A saved operation runs without any display, as from cron.
mkdir -p "$home/from" "$home/to"
echo cron >"$home/from/a.txt"
printf '[CopyFiles]\nCount=1\n0=%s\n[PasteFoldas]\nCount=1\n0=%s\n' \
    "$home/from/a.txt" "$home/to" >"$home/op.ini"
check env -i PATH=/usr/bin:/bin HOME="$home" /usr/bin/fanfile --copy "$home/op.ini"
check grep -qx cron "$home/to/a.txt"

# The installed program, as the launcher starts it, on a screen of
# 1024x768: its main window shows whole on the screen.
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
start=$SECONDS
# The launcher's field codes stand for no file here.
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/$id.desktop | sed 's/ %[fFuU]//g')
env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY="$display" LANG=C.UTF-8 $exec_line >"$home/out.txt" 2>&1 &
app=$!
line=""
for _ in $(seq 200); do
    # The main window carries the program's window class; Qt's helper
    # windows of the same title carry none.
    # Until the X server is up, xwininfo fails: that is no failure here.
    line=$({ xwininfo -display "$display" -root -tree 2>/dev/null || true; } |
           awk '$2 == "\"Fanfile\":" && $3 != "()" {print; exit}')
    [ -n "$line" ] && break
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
done
if [[ $line =~ \ ([0-9]+)x([0-9]+)\+(-?[0-9]+)\+(-?[0-9]+) ]]; then
    w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
    echo "== installed program: main window shown after $((SECONDS - start)) s at $x,$y, ${w}x$h"
    check test "$x" -ge 0 -a "$y" -ge 0 -a $((x + w)) -le 1024 -a $((y + h)) -le 768
    if [ -n "${FANFILE_PLACEMENT_SHOT:-}" ]; then
        sleep 1
        DISPLAY="$display" build/tools/fanfile_screengrab 0 "$FANFILE_PLACEMENT_SHOT" || true
    fi
    check kill -0 "$app"
    # Docks group the window with its launcher by the window's class.
    wm_class=$(sed -n 's/^StartupWMClass=//p' /usr/share/applications/$id.desktop)
    window=$(awk '{print $1}' <<<"$line")
    has_class() { xprop -display "$display" -id "$window" WM_CLASS | grep -q "\"$1\"\$"; }
    check has_class "$wm_class"
else
    echo "FAILED: the installed program showed no main window"
    cat "$home/out.txt"
    failed=1
fi
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
app=""
exit "$failed"
