#!/usr/bin/env bash
# Builds the Windows installer build-win/fanfile-setup-<version>.exe with NSIS
# (packaging/windows/fanfile.nsi) from the folder scripts/build-windows.sh
# gathers (build-win/dist), without the test programs and their Qt library.
# The version is the project's, as CMake configured the Windows build.
# For the upgrade test, scripts/test-windows.sh gives another folder, version
# and installer path: build-installer.sh [DIST VERSION OUT].
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-packages.sh nsis

dist=${1:-build-win/dist}
if [ ! -f "$dist/fanfile.exe" ]; then
    echo "build-installer: no $dist/fanfile.exe (run scripts/build-windows.sh first)" >&2
    exit 1
fi
version=${2:-$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-win/build/CMakeCache.txt)}
if ! [[ "$version" =~ ^[0-9]+\.[0-9]+$ ]]; then
    echo "build-installer: no version of the form major.minor in build-win/build/CMakeCache.txt" >&2
    exit 1
fi

# The files to install, listed by name so that the uninstaller removes
# exactly these: folders first created, then emptied and removed deepest
# first. The same list is installed, so that the next version's installer
# knows what this one put there.
work=build-win/installer${3:+-$(basename "$3" .exe)}
rm -rf "$work"
mkdir -p "$work"
files=$(cd "$dist" && find . -type f ! -name 'tst_*.exe' ! -name Qt6Test.dll | sed 's|^\./||' | LC_ALL=C sort)
folders=$(printf '%s\n' "$files" | grep / | sed 's|/[^/]*$||' | LC_ALL=C sort -u || true)
win() { printf '%s' "${1//\//\\}"; }
IFS=$'\n'
{
    echo '!macro InstallFiles'
    for f in $files; do
        case "$f" in */*) echo "    SetOutPath \"\$INSTDIR\\$(win "${f%/*}")\"" ;;
                     *) echo '    SetOutPath "$INSTDIR"' ;; esac
        echo "    File \"$(realpath "$dist")/$f\""
    done
    echo '!macroend'
    echo '!macro UninstallFiles'
    for f in $files; do echo "    Delete \"\$INSTDIR\\$(win "$f")\""; done
    for d in $(printf '%s\n' "$folders" | sort -r); do echo "    RMDir \"\$INSTDIR\\$(win "$d")\""; done
    echo '!macroend'
    # Sets $1 to 1 when $0, a path in the program folder, is one of these
    # (compared without regard to letter case).
    echo 'Function IsShipped'
    echo '    StrCpy $1 1'
    for f in $files; do echo "    StrCmp \$0 \"$(win "$f")\" shipped"; done
    echo '    StrCpy $1 ""'
    echo '    shipped:'
    echo 'FunctionEnd'
} >"$work/files.nsh"
for f in $files; do printf '%s\r\n' "$(win "$f")"; done >"$work/InstalledFiles.txt"
size_kb=$(cd "$dist" && printf '%s\n' "$files" | xargs -d '\n' du -ck | tail -1 | cut -f1)
unset IFS

out=${3:-build-win/fanfile-setup-$version.exe}
[ -n "${3:-}" ] || rm -f build-win/fanfile-setup-*.exe
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSIZE_KB="$size_kb" \
    -DFILES="$(pwd)/$work/files.nsh" -DMANIFEST="$(pwd)/$work/InstalledFiles.txt" \
    -DOUTFILE="$(realpath -m "$out")" packaging/windows/fanfile.nsi
echo "Windows installer: $(realpath -m "$out")"
