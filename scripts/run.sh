#!/usr/bin/env bash
# Installs what is missing, builds into build/ and starts the app.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
qv_install_deps

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
cmake --build build --target app
# LAN discovery stays on this machine unless told otherwise.
export QUORVEL_LAN_BROADCAST="${QUORVEL_LAN_BROADCAST:-127.255.255.255}"
exec build/app/startup/app "$@"
