#!/usr/bin/env bash
# Pictures of the keyboard focus and of the tight captions from a real X
# server (Xvfb), in the Japanese locale: bash scripts/focus-shots.sh [FOLDER]
# (docs/ unless given). Needs the build (scripts/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs}")
bash scripts/install-packages.sh xvfb
cmake --build build --target fanfile_focusshots

display=:$((60 + RANDOM % 200))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.1
done
DISPLAY=$display QT_QPA_PLATFORM=xcb LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 \
    build/tools/fanfile_focusshots "$out"
