#!/usr/bin/env bash
# Installs what the build needs (Debian 12) when something is missing, then
# configures and builds into build/ (all of it, or the targets given as
# arguments). Quick when everything is in place.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake ninja-build qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
          libvulkan-dev fonts-noto-cjk desktop-file-utils qt6-translations-l10n
          fusefat dosfstools e2fsprogs acl rsync clang clang-format libfuse3-dev
          libxxhash-dev xxhash)
bash scripts/install-packages.sh "${packages[@]}"

if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
# Targets given as arguments build only those (scripts/package.sh).
cmake --build build ${1:+--target "$@"}
