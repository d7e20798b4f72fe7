#!/usr/bin/env bash
# Runs the host pipeline benchmark on a private 1920x1080 Xvfb for the desktop-like and the
# full-motion scene, each painted by the shared scene program.
#   bench/host_pipeline/run_host_pipeline.sh [path/to/qv_bench_host_pipeline] [seconds]
# QV_SCENE_PY names scene.py (default: ../shared/bench/scene.py beside the repository).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
bin=${1:-$repo/build/bench/host_pipeline/qv_bench_host_pipeline}
seconds=${2:-10}
scene_py=${QV_SCENE_PY:-$repo/../shared/bench/scene.py}
work=$(mktemp -d)

xvfb_pid=""
scene_pid=""
cleanup() {
    [ -n "$scene_pid" ] && kill "$scene_pid" 2>/dev/null && wait "$scene_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# -displayfd makes the server pick a free display and tell us its number.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
export DISPLAY=":$(head -n1 "$work/display")"

run_scene() {
    local scene=$1
    shift
    python3 "$scene_py" --display "$DISPLAY" --scene "$scene" --log "$work/$scene.bin" --fps 30 &
    scene_pid=$!
    # The scene renders its clip first; wait until frames reach the screen.
    for _ in $(seq 300); do
        [ -s "$work/$scene.bin" ] && break
        sleep 0.1
    done
    for codec in h264 jpeg; do
        "$bin" --label "$scene" --codec "$codec" --seconds "$seconds" --fps 30 "$@"
    done
    kill "$scene_pid"
    wait "$scene_pid" 2>/dev/null || true
    scene_pid=""
}

run_scene desktop --quality 68 --scale 1.0
run_scene motion --quality 68 --scale 1.0
