#!/usr/bin/env bash
# Runs the test suite built in the folder given (build/ by default). Started
# as root, the suite runs as the unprivileged user "fanfile-test", so that
# tests of denied access are real (root ignores permissions); the tests that
# mount a small file system then run once more as root. Further arguments
# go to ctest (for instance -R to run some of the tests only).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true

run=()
if [ "$(id -u)" -eq 0 ]; then
    user=fanfile-test
    id "$user" >/dev/null 2>&1 || useradd --system --create-home --shell /usr/sbin/nologin "$user"
    chown -R "$user" "$dir"
    as_user=(setpriv --reuid="$user" --regid="$user" --init-groups env HOME=/tmp)
    if "${as_user[@]}" test -x "$dir/tests/platform/tst_filesystem"; then
        run=("${as_user[@]}")
    else
        echo "note: $user cannot reach $(pwd)/$dir; the suite runs as root and skips the access tests" >&2
    fi
fi
"${run[@]}" ctest --test-dir "$dir" --output-on-failure -j2 "$@"
if ((${#run[@]})); then
    # Tests that mount a small file system (disk full, copies across file
    # systems) can only do so as root: run those once more as root.
    ctest --test-dir "$dir" --output-on-failure -L mounts "$@"
fi
