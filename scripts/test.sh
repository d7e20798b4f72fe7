#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and sanitizers into build-test/,
# checks the formatting and runs every test through ctest. Widget tests use the offscreen
# platform; X11 tests (label x11) use the Xvfb display this script starts around ctest.
# The whole app is also cross-built for Windows into build-win/ (the libraries come from
# scripts/deps-win.sh, built on a cache miss), with its deployable folder build-win/deploy/,
# and its tests run under wine (label wine), each in a wine prefix of its own.
# Last, the libFuzzer targets get a short pass (scripts/fuzz.sh, clang, build-fuzz/).
# JOBS sets the parallel jobs of every step (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
qv_install_deps
jobs=${JOBS:-$(nproc)}

echo "== clang-format"
git ls-files '*.h' '*.cpp' | xargs -r clang-format --dry-run --Werror

echo "== Windows libraries"
. scripts/deps-win.sh
JOBS=$jobs qv_win_deps

echo "== cross build (Windows)"
# First, so that the native ctest run below can take the service host to wine.
cmake -S . -B build-win -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_WERROR=ON -DBUILD_TESTING=ON \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DQV_WIN_PREFIX="$QV_WIN_PREFIX"
cmake --build build-win -j "$jobs"

echo "== build"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_WERROR=ON \
    "-DQV_SANITIZE=address;undefined" -DBUILD_TESTING=ON \
    -DQV_SERVICE_HOST_EXE="$PWD/build-win/service-host.exe" \
    -DQV_FAKE_AGENT_EXE="$PWD/build-win/qv_fake_agent.exe" \
    -DQV_WINDOWS_DEPLOY_DIR="$PWD/build-win/deploy"
cmake --build build-test -j "$jobs"

echo "== tests"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QUORVEL_LAN_BROADCAST=127.255.255.255
export XDG_RUNTIME_DIR
XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
# -noreset: without it the server resets whenever its last client leaves, between two tests or
# two sessions of one test, and the pointer jumps back to the middle of the screen.
(cd build-test && xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
    ctest --output-on-failure --no-tests=error -j "$jobs" --timeout 600)

echo "== tests under wine (Windows build)"
# A display of their own: wine's windows never meet the X11 tests' focus.
(cd build-win && xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
    ctest --output-on-failure --no-tests=error -j "$jobs" -L wine)

echo "== fuzz (short pass)"
scripts/fuzz.sh short
