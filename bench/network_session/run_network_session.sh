#!/usr/bin/env bash
# Connect time and a 1080p session (desktop-like and full-motion scene) on loopback.
#   bench/network_session/run_network_session.sh [path/to/qv_bench_network_session] [seconds]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib/scene_display.sh"
bin=${1:-$qv_bench_repo/build/bench/network_session/qv_bench_network_session}
seconds=${2:-10}

qv_start_xvfb
export HOME="$qv_bench_work/home"
mkdir -p "$HOME"
for scene in desktop motion; do
    qv_start_scene "$scene" "$qv_bench_work/$scene.bin"
    "$bin" --label "$scene" --seconds "$seconds" --fps 30
    qv_stop_scene
done
