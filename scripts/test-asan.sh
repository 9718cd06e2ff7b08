#!/usr/bin/env bash
# Builds the program and its tests with clang and the address and
# undefined-behaviour sanitizers into build-asan/ (so the project is built
# by both compilers: GCC builds build/) and runs the whole suite there, as
# scripts/run-suite.sh runs it. The first fault of memory (a read or write out
# of bounds or after free, a leak) or of undefined behaviour ends the test
# program that meets it, with the stack, and so fails the run. Started by
# scripts/test.sh after the plain suite; needs what scripts/setup.sh installs.
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
# A build folder made by another compiler is made afresh.
if [ -f build-asan/CMakeCache.txt ] &&
    ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' build-asan/CMakeCache.txt; then
    rm -rf build-asan
fi
if [ ! -f build-asan/CMakeCache.txt ]; then
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" \
        -DCMAKE_SHARED_LINKER_FLAGS="$sanitize"
fi
cmake --build build-asan

# Nothing in the system's libraries (Qt, fontconfig) needs suppressing: what
# the sanitizers report is ours to mend.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
bash scripts/run-suite.sh build-asan
