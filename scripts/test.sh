#!/usr/bin/env bash
# Sets up and builds (GCC), checks that the sources are formatted as
# .clang-format says, and runs the whole test suite (scripts/run-suite.sh: as
# the unprivileged user "fanfile-test" when started as root, then the tests
# that mount a small file system as root), then the same suite built by
# clang with the address and undefined-behaviour sanitizers
# (scripts/test-asan.sh), and the copy engine's tests with the thread
# sanitizer (scripts/test-tsan.sh); warnings in our code are errors in every
# build.
# Then the Debian package is built, installed, checked and removed, and the
# Windows build's tests run under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

# Our sources as .clang-format has them.
cmake --build build --target format-check

bash scripts/run-suite.sh build

# The same suite built by clang with the address and undefined-behaviour
# sanitizers (build-asan/): the second compiler of the project's builds.
bash scripts/test-asan.sh

# The copy engine's tests built with the thread sanitizer (build-tsan/): the
# copy job moves data on worker threads.
bash scripts/test-tsan.sh

# The Debian package: built, installed with apt-get, its files checked and the
# installed program started, then removed again.
bash scripts/check-package.sh

# The same program built for Windows, its platform tests and a start of it
# run under Wine.
bash scripts/build-windows.sh
bash scripts/test-windows.sh
