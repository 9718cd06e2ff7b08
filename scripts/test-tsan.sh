#!/usr/bin/env bash
# Builds the copy engine's tests with clang and the thread sanitizer into
# build-tsan/ and runs them as scripts/run-suite.sh runs the suite: the copy
# job moves data on worker threads, and the first data race or lock-order
# fault ends the test program that meets it, with both stacks. Started by
# scripts/test.sh after the other builds; needs what scripts/setup.sh
# installs.
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize="-fsanitize=thread -fno-omit-frame-pointer"
# The widget-free ones: Qt's own painting threads and the processes it
# starts are not built with the sanitizer and would only be noise.
tests=(tst_fanoutcopy tst_copyjob)
if [ -f build-tsan/CMakeCache.txt ] &&
    ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' build-tsan/CMakeCache.txt; then
    rm -rf build-tsan
fi
if [ ! -f build-tsan/CMakeCache.txt ]; then
    cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" \
        -DCMAKE_SHARED_LINKER_FLAGS="$sanitize"
fi
cmake --build build-tsan --target "${tests[@]}"

export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
regex="^($(IFS='|'; echo "${tests[*]}"))\$"
bash scripts/run-suite.sh build-tsan -R "$regex"
