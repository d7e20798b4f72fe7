#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and sanitizers into build-test/,
# checks the formatting and runs every test through ctest. Widget tests use the offscreen
# platform; X11 tests (label x11) use the Xvfb display this script starts around ctest; the
# service host is cross-built into build-win/ and its smoke test (label wine) runs under wine.
# Last, the libFuzzer targets get a short pass (scripts/fuzz.sh, clang, build-fuzz/).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
qv_install_deps

echo "== clang-format"
git ls-files '*.h' '*.cpp' | xargs -r clang-format --dry-run --Werror

echo "== cross build (service host)"
# The Windows service host is cross-built first, so the native ctest run below can take it to
# wine (label wine).
cmake -S service -B build-win -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_WERROR=ON \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake"
cmake --build build-win -j "$(nproc)"

echo "== build"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_WERROR=ON \
    "-DQV_SANITIZE=address;undefined" -DBUILD_TESTING=ON \
    -DQV_SERVICE_HOST_EXE="$PWD/build-win/service-host.exe" \
    -DQV_FAKE_AGENT_EXE="$PWD/build-win/R17_Remote_Agent.exe"
cmake --build build-test -j "$(nproc)"

echo "== tests"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QUORVEL_LAN_BROADCAST=127.255.255.255
export XDG_RUNTIME_DIR
XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
cd build-test
# -noreset: without it the server resets whenever its last client leaves, between two tests or
# two sessions of one test, and the pointer jumps back to the middle of the screen.
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
    ctest --output-on-failure --no-tests=error -j "$(nproc)" --timeout 600

echo "== fuzz (short pass)"
cd ..
scripts/fuzz.sh short
