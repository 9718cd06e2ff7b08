#!/usr/bin/env bash
# Builds Fanfile for 64-bit Windows with Debian's MinGW-w64 and the shared
# Qt 6.4.2 for Windows, into build-win/, and gathers a runnable folder:
# build-win/dist (fanfile.exe, ReadMe.txt, the Qt and MinGW DLLs, the
# platform and style plugins, Qt's Japanese texts in translations/, and the
# test programs that run under Wine), and the installer made from it
# (scripts/build-installer.sh).
# The toolchain folder is found beside the repository (../shared/toolchains)
# or at FANFILE_TOOLCHAINS.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++-mingw-w64-x86-64-posix qt6-translations-l10n)
bash scripts/install-packages.sh "${packages[@]}"

toolchains=${FANFILE_TOOLCHAINS:-}
for candidate in "$toolchains" "$(pwd)/../shared/toolchains" /work/shared/toolchains; do
    if [ -n "$candidate" ] && [ -f "$candidate/qt6.4.2-mingw64.tar.xz" ]; then
        toolchains=$(cd "$candidate" && pwd)
        break
    fi
done
if [ ! -f "$toolchains/qt6.4.2-mingw64.tar.xz" ]; then
    echo "build-windows: no toolchains folder with qt6.4.2-mingw64.tar.xz (set FANFILE_TOOLCHAINS)" >&2
    exit 1
fi

mkdir -p build-win
qt=$(pwd)/build-win/qt6-mingw
[ -d "$qt" ] || tar xJf "$toolchains/qt6.4.2-mingw64.tar.xz" -C build-win
if [ ! -f build-win/build/CMakeCache.txt ]; then
    cmake -G Ninja -S . -B build-win/build -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchains/mingw64.cmake" \
        -DQT_MINGW_PREFIX="$qt" -DCMAKE_PREFIX_PATH="$qt" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
fi
cmake --build build-win/build

dist=build-win/dist
rm -rf "$dist"
mkdir -p "$dist/platforms" "$dist/styles" "$dist/translations"
cp build-win/build/src/fanfile.exe ReadMe.txt "$dist/"
find build-win/build/tests -name 'tst_*.exe' -exec cp {} "$dist/" \;
cp "$qt"/bin/Qt6Core.dll "$qt"/bin/Qt6Gui.dll "$qt"/bin/Qt6Widgets.dll "$qt"/bin/Qt6Test.dll "$dist/"
cp "$qt"/plugins/platforms/qwindows.dll "$dist/platforms/"
cp "$qt"/plugins/styles/*.dll "$dist/styles/"
# Qt's own Japanese texts, which the program loads from beside itself: the
# same Qt release as Debian's, whose translation files serve every platform.
cp /usr/share/qt6/translations/qtbase_ja.qm "$dist/translations/"
gcc=/usr/lib/gcc/x86_64-w64-mingw32/12-posix
cp "$gcc/libstdc++-6.dll" "$gcc/libgcc_s_seh-1.dll" /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$dist/"
echo "Windows build: $(pwd)/$dist/fanfile.exe"
bash scripts/build-installer.sh
