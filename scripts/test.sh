#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite. Started as root, the suite
# runs as the unprivileged user "fanfile-test", so that tests of denied
# access are real (root ignores permissions); the tests that mount a small
# file system then run once more as root. Then the Debian package is built,
# installed, checked and removed, and the Windows build's tests run under
# Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

run=()
if [ "$(id -u)" -eq 0 ]; then
    user=fanfile-test
    id "$user" >/dev/null 2>&1 || useradd --system --create-home --shell /usr/sbin/nologin "$user"
    chown -R "$user" build
    as_user=(setpriv --reuid="$user" --regid="$user" --init-groups env HOME=/tmp)
    if "${as_user[@]}" test -x build/tests/platform/tst_filesystem; then
        run=("${as_user[@]}")
    else
        echo "note: $user cannot reach $(pwd)/build; the suite runs as root and skips the access tests" >&2
    fi
fi
"${run[@]}" ctest --test-dir build --output-on-failure -j2
if ((${#run[@]})); then
    # Tests that mount a small file system (disk full, copies across file
    # systems) can only do so as root: run those once more as root.
    ctest --test-dir build --output-on-failure -L mounts
fi

# The Debian package: built, installed with apt-get, its files checked and the
# installed program started, then removed again.
bash scripts/check-package.sh

# The same program built for Windows, its platform tests and a start of it
# run under Wine.
bash scripts/build-windows.sh
bash scripts/test-windows.sh
