#!/usr/bin/env bash
# Runs the Windows build's test programs (build-win/dist) under Wine on an
# Xvfb display, as an unprivileged user with a fresh Wine prefix, and fails
# when any of them fails or crashes. Started by scripts/test.sh after
# scripts/build-windows.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(wine64 xvfb x11-utils locales)
bash scripts/install-packages.sh "${packages[@]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# Wine takes its code page from the locale: Japanese (932), with UTF-8 file
# names; French (1252) for a second run of the INI tests.
for loc in ja_JP fr_FR; do
    if ! locale -a 2>/dev/null | grep -qi "^$loc.utf8\$"; then
        grep -q "^$loc.UTF-8 UTF-8" /etc/locale.gen 2>/dev/null ||
            echo "$loc.UTF-8 UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
        $sudo locale-gen >/dev/null
    fi
done

dist=$(pwd)/build-win/dist
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

user=$(id -un)
run=()
if [ "$(id -u)" -eq 0 ]; then
    user=fanfile-test
    id "$user" >/dev/null 2>&1 || useradd --system --create-home --shell /usr/sbin/nologin "$user"
    run=(setpriv --reuid="$user" --regid="$user" --init-groups)
fi
home=$(mktemp -d /tmp/fanfile-wine.XXXXXX)
chmod 755 "$home"
chown "$user" "$home"
chmod -R a+rX "$dist"

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
# Japanese paths and texts: Wine takes the Japanese code page (932) for
# what is not Unicode from the locale, and names files in UTF-8.
wine_env=(env HOME="$home" WINEPREFIX="$home/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
          DISPLAY="$display" LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 QT_QPA_PLATFORM=windows)
# FAT drives (fusefat, as root), which the tests name in FANFILE_FAT (16
# MiB: a target that refuses to set attributes, as a FAT stick does under
# Wine) and FANFILE_SMALL_FAT (1 MiB: one that fills up). fusefat takes
# ASCII names only.
fat_mounts=()
cleanup() {
    kill "$xvfb" 2>/dev/null || true
    "${run[@]}" "${wine_env[@]}" "$wineserver" -k 2>/dev/null || true
    for mounted in "${fat_mounts[@]}"; do
        fusermount -u "$mounted" 2>/dev/null || umount -l "$mounted" 2>/dev/null || true
    done
    rm -rf "$home"
}
trap cleanup EXIT
if [ "$(id -u)" -eq 0 ] && command -v fusefat >/dev/null && [ -e /dev/fuse ]; then
    for fat in FANFILE_FAT:16M FANFILE_SMALL_FAT:1M; do
        folder=$home/${fat%%:*}
        mkdir "$folder"
        truncate -s "${fat#*:}" "$folder.img"
        mkfs.vfat "$folder.img" >/dev/null
        if fusefat -o "rw+,allow_other,uid=$(id -u "$user"),gid=$(id -g "$user")" \
            "$folder.img" "$folder" >/dev/null 2>&1; then
            fat_mounts+=("$folder")
            wine_env+=("${fat%%:*}=Z:${folder//\//\\}")
        fi
    done
fi
"${run[@]}" "${wine_env[@]}" "$wine" wineboot --init >/dev/null 2>&1 || true

failed=0
# The INI files are read as the code page of the locale says: once more
# under code page 1252.
for test in "$dist"/tst_*.exe cp1252:tst_inifile; do
    locale_env=()
    name=$(basename "$test" .exe)
    if [ "${test%%:*}" = cp1252 ]; then
        name=${test#cp1252:}
        locale_env=(LANG=fr_FR.UTF-8 LC_ALL=fr_FR.UTF-8)
    fi
    out="$home/$name-${#locale_env[@]}.txt"
    start=$SECONDS
    set +e
    (cd "$dist" && "${run[@]}" "${wine_env[@]}" "${locale_env[@]}" timeout 300 "$wine" "$name.exe" \
        -o "Z:${out//\//\\},txt" >/dev/null 2>&1)
    rc=$?
    set -e
    echo "== $name (Wine${locale_env:+, code page 1252}): exit $rc, $((SECONDS - start)) s"
    if [ -f "$out" ]; then
        grep -av '^PASS' "$out" || true
    else
        echo "no output"
    fi
    if [ "$rc" -ne 0 ] || [ ! -f "$out" ] || ! grep -q '^Totals: .* 0 failed' "$out"; then
        failed=1
    fi
done
# Starts a fanfile.exe ($2) in folder $1 and waits for its main window;
# fails (status 1) when none appears. Sets app (the process) and window.
start_fanfile() {
    local folder=$1 program=$2
    window=""
    (cd "$folder" && exec "${run[@]}" "${wine_env[@]}" "$wine" "$program" >/dev/null 2>&1) &
    app=$!
    for _ in $(seq 240); do
        window=$({ xwininfo -display "$display" -root -tree 2>/dev/null || true; } |
                 awk '$2 == "\"Fanfile\":" {print $1; exit}')
        [ -n "$window" ] && return 0
        kill -0 "$app" 2>/dev/null || return 1
        sleep 0.5
    done
    return 1
}
# Ends everything running in the Wine prefix, the started fanfile.exe too.
stop_all() {
    "${run[@]}" "${wine_env[@]}" "$wineserver" -k 2>/dev/null || true
    wait "$app" 2>/dev/null || true
}
# Starts a fanfile.exe ($2) in folder $1, waits for its main window, saves a
# picture of it to $4 when given, and ends it (with everything else running
# in the Wine prefix). $3 names it in the output.
show_main_window() {
    local folder=$1 program=$2 label=$3 shot=$4 start=$SECONDS
    if start_fanfile "$folder" "$program"; then
        echo "== $label (Wine): main window shown after $((SECONDS - start)) s"
        if [ -n "$shot" ]; then
            sleep 2
            DISPLAY="$display" build/tools/fanfile_screengrab "$window" "$shot" || true
        fi
    else
        echo "== $label (Wine): no main window"
        failed=1
    fi
    stop_all
}

# fanfile.exe itself: it starts and shows its main window, which is then
# closed. FANFILE_WINDOWS_SHOT=file.png saves a picture of that window.
show_main_window "$dist" fanfile.exe fanfile.exe "${FANFILE_WINDOWS_SHOT:-}"

# A Config.ini in UTF-8 without a mark (as Notepad saves it) with Japanese
# names, one of them gone: after two starts it lists the one there, and
# only that one. (Documents is the home folder in the Wine prefix.)
documents='C:\users\'"$user"'\Documents'
data="$home/Quillmere/FanfileData"
mkdir -p "$data" "$home/操作"
printf '[CopyFiles]\r\nCount=0\r\n' >"$home/操作/バックアップ.ini"
printf '[DoCopy]\r\nCount=2\r\nFileName0=%s\r\nFileName1=%s\r\n' \
    "$documents\操作\消えた.ini" "$documents\操作\バックアップ.ini" >"$data/Config.ini"
chown -R "$user" "$home/Quillmere" "$home/操作"
show_main_window "$dist" fanfile.exe "fanfile.exe with a UTF-8 Config.ini" ""
show_main_window "$dist" fanfile.exe "fanfile.exe with a UTF-8 Config.ini, again" ""
if [ "$(head -c 2 "$data/Config.ini" | od -An -tx1 | tr -d ' ')" = fffe ]; then
    config=$(iconv -f UTF-16 -t UTF-8 "$data/Config.ini")
else
    config=$(cat "$data/Config.ini")
fi
expected=$(printf '[DoCopy]\nCount=1\nFileName0=%s' "$documents\操作\バックアップ.ini")
if [ "$(printf '%s' "$config" | tr -d '\r')" != "$expected" ]; then
    echo "== Config.ini in UTF-8 (Wine): after two starts it reads"
    printf '%s\n' "$config"
    failed=1
else
    echo "== Config.ini in UTF-8 (Wine): kept over two starts, the gone entry dropped"
fi
rm -rf "$home/Quillmere" "$home/操作"

# The installer (scripts/build-installer.sh): a silent install into a new
# folder with a Japanese name, the files, the Start menu entry and the entry
# in the program list; the installed program shows its main window
# (FANFILE_INSTALLED_SHOT=file.png saves a picture of it); while it runs, a
# silent install over it and a silent uninstall fail with exit code 2 and
# change nothing; an uninstall that cannot remove a file fails and keeps the
# uninstaller and both entries; a silent uninstall leaves none of it behind.
# Then an upgrade from an older version that shipped two more files removes
# those, and its uninstall again leaves nothing.
start=$SECONDS
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-win/build/CMakeCache.txt)
setup=$(pwd)/build-win/fanfile-setup-$version.exe
target='C:\Fanfile-テスト\プログラム'
installed="$home/wine/drive_c/Fanfile-テスト/プログラム"
menu_entry="$home/wine/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Fanfile.lnk"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Fanfile'
in_wine() { "${run[@]}" "${wine_env[@]}" "$@"; }
# reg prints in the Japanese code page.
registered() { { in_wine "$wine" reg query "$key" 2>/dev/null || true; } | iconv -f CP932 -t UTF-8 | tr -d '\r'; }
installer_failed() { echo "== installer (Wine): $1"; failed=1; }
# Runs an installer ($1) silently into the target; its exit code.
install_silently() {
    local rc=0
    chmod a+r "$1"
    (cd "$home" && in_wine timeout 300 "$wine" "$1" /S "/D=$target" >/dev/null 2>&1) || rc=$?
    return "$rc"
}
# The installed files with their sizes and times, and the two entries.
installed_state() {
    (cd "$installed" 2>/dev/null && find . -printf '%p %s %T@\n' | LC_ALL=C sort)
    [ -e "$menu_entry" ] && echo "menu entry"
    registered
}
# A silent uninstall, waited for, and nothing of the program left.
uninstall_leaves_nothing() {
    # The uninstaller runs from a copy of itself in the temporary folder and
    # returns at once: wait for the Wine prefix to have no process left.
    (cd "$home" && in_wine "$wine" "$target\\Uninstall.exe" /S >/dev/null 2>&1) ||
        installer_failed "the silent uninstall failed"
    in_wine timeout 120 "$wineserver" -w 2>/dev/null || true
    [ ! -e "$installed" ] || installer_failed "left behind: $(cd "$installed" && find . | head -5)"
    [ ! -e "$menu_entry" ] || installer_failed "the Start menu entry is left"
    ! in_wine "$wine" reg query "$key" >/dev/null 2>&1 || installer_failed "the program list entry is left"
}
if [ ! -f "$setup" ]; then
    installer_failed "no $setup (run scripts/build-installer.sh)"
elif ! install_silently "$setup"; then
    installer_failed "the silent install failed"
else
    for f in fanfile.exe ReadMe.txt Uninstall.exe Qt6Core.dll libstdc++-6.dll \
             platforms/qwindows.dll translations/qtbase_ja.qm; do
        [ -f "$installed/$f" ] || installer_failed "$f not installed"
    done
    if ls "$installed" | grep -q -e '^tst_' -e '^Qt6Test'; then
        installer_failed "test programs installed"
    fi
    [ -f "$menu_entry" ] || installer_failed "no Start menu entry"
    # Wine's menu builder takes the entry's icon out of fanfile.exe's
    # resources, in a process of its own.
    icon="$home/.local/share/icons/hicolor/256x256/apps/*_fanfile.0.png"
    for _ in $(seq 60); do
        compgen -G "$icon" >/dev/null && break
        sleep 0.5
    done
    compgen -G "$icon" >/dev/null || installer_failed "no icon in fanfile.exe for the Start menu entry"
    entry=$(registered)
    for value in "DisplayName REG_SZ Fanfile" "DisplayVersion REG_SZ $version" \
                 "Publisher REG_SZ Quillmere" "DisplayIcon REG_SZ $target\\fanfile.exe" \
                 "UninstallString REG_SZ \"$target\\Uninstall.exe\"" \
                 "QuietUninstallString REG_SZ \"$target\\Uninstall.exe\" /S"; do
        printf '%s\n' "$entry" | awk '{$1 = $1; print}' | grep -qxF "$value" ||
            installer_failed "not in the program list: $value"
    done
    echo "== installer (Wine): installed in $((SECONDS - start)) s"
    show_main_window "$home" "$installed/fanfile.exe" "installed fanfile.exe" "${FANFILE_INSTALLED_SHOT:-}"

    start=$SECONDS
    if ! start_fanfile "$home" "$installed/fanfile.exe"; then
        installer_failed "the installed fanfile.exe did not start"
    else
        before=$(installed_state)
        rc=0
        install_silently "$setup" || rc=$?
        [ "$rc" -eq 2 ] || installer_failed "an install over the running program ended with $rc, not 2"
        [ "$(installed_state)" = "$before" ] || installer_failed "an install over the running program changed files"
        # In place (_?=), so that its exit code is the uninstall's own.
        rc=0
        (cd "$home" && in_wine timeout 120 "$wine" "$target\\Uninstall.exe" /S "_?=$target" >/dev/null 2>&1) || rc=$?
        [ "$rc" -eq 2 ] || installer_failed "an uninstall while the program runs ended with $rc, not 2"
        [ "$(installed_state)" = "$before" ] || installer_failed "an uninstall while the program runs changed files"
        echo "== installer (Wine): install and uninstall refused while fanfile.exe runs, $((SECONDS - start)) s"
    fi
    stop_all

    # A file the uninstaller cannot remove (its folder refuses it): the run
    # fails with exit code 2 and keeps the uninstaller and both entries, so
    # that it can be run again.
    chmod 555 "$installed/translations"
    rc=0
    (cd "$home" && in_wine timeout 120 "$wine" "$target\\Uninstall.exe" /S "_?=$target" >/dev/null 2>&1) || rc=$?
    chmod 755 "$installed/translations"
    [ "$rc" -eq 2 ] || installer_failed "an uninstall that could not remove a file ended with $rc, not 2"
    [ -f "$installed/Uninstall.exe" ] && [ -e "$menu_entry" ] && in_wine "$wine" reg query "$key" >/dev/null 2>&1 ||
        installer_failed "an uninstall that could not remove a file removed the way to run it again"

    start=$SECONDS
    uninstall_leaves_nothing
    echo "== installer (Wine): uninstalled in $((SECONDS - start)) s"

    # An older version with a file of its own at the top and in a folder.
    start=$SECONDS
    older="$home/older"
    cp -r build-win/dist "$older"
    echo old >"$older/fanfile-old.dll"
    echo old >"$older/styles/qoldstyle.dll"
    older_setup="$home/fanfile-setup-1.0.exe"
    if ! bash scripts/build-installer.sh "$older" 1.0 "$older_setup" >/dev/null; then
        installer_failed "no installer of an older version"
    elif ! install_silently "$older_setup" || [ ! -f "$installed/styles/qoldstyle.dll" ]; then
        installer_failed "the older version did not install"
    elif ! install_silently "$setup"; then
        installer_failed "the upgrade failed"
    else
        for f in fanfile-old.dll styles/qoldstyle.dll; do
            [ ! -e "$installed/$f" ] || installer_failed "the upgrade left the older version's $f"
        done
        [ -f "$installed/styles/qwindowsvistastyle.dll" ] || installer_failed "the upgrade removed a file it ships"
        printf '%s\n' "$(registered)" | awk '{$1 = $1; print}' | grep -qxF "DisplayVersion REG_SZ $version" ||
            installer_failed "the program list does not show the new version"
        uninstall_leaves_nothing
        echo "== installer (Wine): upgraded from an older version and uninstalled, $((SECONDS - start)) s"
    fi
fi
exit "$failed"
