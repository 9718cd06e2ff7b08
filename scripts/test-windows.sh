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
cleanup() {
    kill "$xvfb" 2>/dev/null || true
    "${run[@]}" "${wine_env[@]}" "$wineserver" -k 2>/dev/null || true
    rm -rf "$home"
}
trap cleanup EXIT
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
# Starts a fanfile.exe ($2) in folder $1, waits for its main window, saves a
# picture of it to $4 when given, and ends it (with everything else running
# in the Wine prefix). $3 names it in the output.
show_main_window() {
    local folder=$1 program=$2 label=$3 shot=$4 start=$SECONDS window="" app
    (cd "$folder" && exec "${run[@]}" "${wine_env[@]}" "$wine" "$program" >/dev/null 2>&1) &
    app=$!
    for _ in $(seq 240); do
        window=$({ xwininfo -display "$display" -root -tree 2>/dev/null || true; } |
                 awk '$2 == "\"Fanfile\":" {print $1; exit}')
        [ -n "$window" ] && break
        kill -0 "$app" 2>/dev/null || break
        sleep 0.5
    done
    if [ -n "$window" ]; then
        echo "== $label (Wine): main window shown after $((SECONDS - start)) s"
        if [ -n "$shot" ]; then
            sleep 2
            DISPLAY="$display" build/tools/fanfile_screengrab "$window" "$shot" || true
        fi
    else
        echo "== $label (Wine): no main window"
        failed=1
    fi
    "${run[@]}" "${wine_env[@]}" "$wineserver" -k 2>/dev/null || true
    wait "$app" 2>/dev/null || true
}

# fanfile.exe itself: it starts and shows its main window, which is then
# closed. FANFILE_WINDOWS_SHOT=file.png saves a picture of that window.
show_main_window "$dist" fanfile.exe fanfile.exe "${FANFILE_WINDOWS_SHOT:-}"

# The installer (scripts/build-installer.sh): a silent install into a new
# folder with a Japanese name, the files, the Start menu entry and the entry
# in the program list; the installed program shows its main window
# (FANFILE_INSTALLED_SHOT=file.png saves a picture of it); a silent uninstall
# leaves none of it behind.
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
if [ ! -f "$setup" ]; then
    installer_failed "no $setup (run scripts/build-installer.sh)"
elif ! (chmod a+r "$setup" && cd "$home" && in_wine timeout 300 "$wine" "$setup" /S "/D=$target" >/dev/null 2>&1); then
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
    # The uninstaller runs from a copy of itself in the temporary folder and
    # returns at once: wait for the Wine prefix to have no process left.
    start=$SECONDS
    (cd "$home" && in_wine "$wine" "$target\\Uninstall.exe" /S >/dev/null 2>&1) ||
        installer_failed "the silent uninstall failed"
    in_wine timeout 120 "$wineserver" -w 2>/dev/null || true
    [ ! -e "$installed" ] || installer_failed "left behind: $(cd "$installed" && find . | head -5)"
    [ ! -e "$menu_entry" ] || installer_failed "the Start menu entry is left"
    ! in_wine "$wine" reg query "$key" >/dev/null 2>&1 || installer_failed "the program list entry is left"
    echo "== installer (Wine): uninstalled in $((SECONDS - start)) s"
fi
exit "$failed"
