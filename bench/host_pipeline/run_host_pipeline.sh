#!/usr/bin/env bash
# Runs the host pipeline benchmark on a private 1920x1080 Xvfb for the desktop-like and the
# full-motion scene, each painted by the shared scene program.
#   bench/host_pipeline/run_host_pipeline.sh [path/to/qv_bench_host_pipeline] [seconds]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib/scene_display.sh"
bin=${1:-$qv_bench_repo/build/bench/host_pipeline/qv_bench_host_pipeline}
seconds=${2:-10}

qv_start_xvfb
for scene in desktop motion; do
    qv_start_scene "$scene" "$qv_bench_work/$scene.bin"
    for codec in h264 jpeg; do
        "$bin" --label "$scene" --codec "$codec" --seconds "$seconds" --fps 30 --quality 68 --scale 1.0
    done
    qv_stop_scene
done
