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
# fanfile.exe itself: it starts and shows its main window, which is then
# closed. FANFILE_WINDOWS_SHOT=file.png saves a picture of that window.
start=$SECONDS
(cd "$dist" && exec "${run[@]}" "${wine_env[@]}" "$wine" fanfile.exe >/dev/null 2>&1) &
app=$!
window=""
for _ in $(seq 240); do
    window=$(xwininfo -display "$display" -root -tree 2>/dev/null |
             awk '$2 == "\"Fanfile\":" {print $1; exit}')
    [ -n "$window" ] && break
    kill -0 "$app" 2>/dev/null || break
    sleep 0.5
done
if [ -n "$window" ]; then
    echo "== fanfile.exe (Wine): main window shown after $((SECONDS - start)) s"
    if [ -n "${FANFILE_WINDOWS_SHOT:-}" ]; then
        sleep 2
        DISPLAY="$display" build/tools/fanfile_screengrab "$window" "$FANFILE_WINDOWS_SHOT" || true
    fi
else
    echo "== fanfile.exe (Wine): no main window"
    failed=1
fi
"${run[@]}" "${wine_env[@]}" "$wineserver" -k 2>/dev/null || true
wait "$app" 2>/dev/null || true
exit "$failed"
