# Shared by the screen benchmarks (source it): a private 1920x1080 Xvfb and the shared scene
# program painting it.
#   qv_start_xvfb                 starts the server and exports DISPLAY
#   qv_start_scene NAME LOGFILE   paints scene NAME, returns once frames reach the screen
#   qv_stop_scene                 ends the scene
# QV_SCENE_PY names scene.py (default: ../shared/bench/scene.py beside the repository).
qv_bench_repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
qv_scene_py=${QV_SCENE_PY:-$qv_bench_repo/../shared/bench/scene.py}
qv_bench_work=$(mktemp -d)
qv_xvfb_pid=""
qv_scene_pid=""

qv_stop_scene() {
    if [ -n "$qv_scene_pid" ]; then
        kill "$qv_scene_pid" 2>/dev/null
        wait "$qv_scene_pid" 2>/dev/null || true
    fi
    qv_scene_pid=""
}

qv_bench_cleanup() {
    qv_stop_scene
    [ -n "$qv_xvfb_pid" ] && kill "$qv_xvfb_pid" 2>/dev/null && wait "$qv_xvfb_pid" 2>/dev/null
    rm -rf "$qv_bench_work"
}
trap qv_bench_cleanup EXIT

qv_start_xvfb() {
    # -displayfd makes the server pick a free display and tell us its number.
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$qv_bench_work/display" \
        2>"$qv_bench_work/xvfb.log" &
    qv_xvfb_pid=$!
    for _ in $(seq 50); do
        [ -s "$qv_bench_work/display" ] && break
        sleep 0.1
    done
    export DISPLAY=":$(head -n1 "$qv_bench_work/display")"
}

qv_start_scene() {
    local scene=$1 log=$2
    python3 "$qv_scene_py" --display "$DISPLAY" --scene "$scene" --log "$log" --fps 30 &
    qv_scene_pid=$!
    # The scene renders its clip first; wait until frames reach the screen.
    for _ in $(seq 300); do
        [ -s "$log" ] && break
        sleep 0.1
    done
}
