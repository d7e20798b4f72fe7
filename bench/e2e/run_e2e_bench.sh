#!/usr/bin/env bash
# End-to-end figures on the two-machine set-up of the e2e test: the real program on the host,
# each scene painted on the host's screen. On the operator machine, first qv_bench_e2e (its own
# 30 fps H.264 settings, up to the decoded picture), then qv_bench_e2e_app: the real window,
# connected by device ID and password, in full screen with the default preset and then
# "Akıcı 60 FPS", read off the operator's screen.
#   bench/e2e/run_e2e_bench.sh [BUILD_DIR] [SECONDS] [JSON_OUT]
# BUILD_DIR (default build-bench) must be configured with -DBUILD_TESTING=ON (for the e2e
# helpers); JSON_OUT (default BUILD_DIR/e2e_bench.json) gets one record per scene and run.
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$repo/build-bench}" && pwd)
seconds=${2:-10}
json_out=${3:-$build/e2e_bench.json}
scene_py=${QV_SCENE_PY:-$repo/../shared/bench/scene.py}
. "$repo/tests/e2e/e2e_machines.sh"
password="e2e-kalici-parola"

fail() { qv_say "FAIL: $*"; tail -n 20 "$qv_work"/*/*.log >&2; exit 1; }

unset QT_QPA_PLATFORM
qv_machines_up || fail "machines"
qv_host_identity "$build/tests/e2e/qv_identity_tool" "$password" || fail "host identity"
fingerprint=$(qv_on host "$build/tests/e2e/qv_identity_tool" fingerprint) || fail "fingerprint"
device_id=$(qv_on host "$build/tests/e2e/qv_identity_tool" device-id) || fail "device ID"
qv_operator_identity "$build/tests/e2e/qv_identity_tool" || fail "operator identity"
qv_host_start "$build/app/startup/app" || fail "host"

# The program's window would hide part of the scene (the motion scene's frame counter sits at the
# top left); there is no window manager to minimise it, so it is moved off the screen.
DISPLAY="$(qv_on host printenv DISPLAY)" xdotool search --name '^Quorvel v' \
    windowmove %@ 1920 1080 >/dev/null 2>&1

start_scene() {
    local scene=$1 log=$2
    qv_bg host "$qv_work/host/scene-$scene.log" python3 "$scene_py" \
        --display "$(qv_on host printenv DISPLAY)" --scene "$scene" --log "$log" --fps 60
    scene_pid=$qv_last_pid
    # The scene renders its clip first; it logs once frames reach the screen.
    qv_wait_for 600 test -s "$log" || fail "scene $scene did not start"
}

stop_scene() {
    kill -TERM "$scene_pid"
    wait "$scene_pid" 2>/dev/null
}

records=()
for scene in desktop motion; do
    log="$qv_work/host/$scene.bin"
    start_scene "$scene" "$log"
    out=$(qv_on operator env QV_E2E_HOST_PASSWORD="$password" \
        QV_E2E_HOST_FINGERPRINT="$fingerprint" timeout -k 5 $((seconds + 90)) \
        "$build/bench/e2e/qv_bench_e2e" --host "$qv_host_ip" --port "$qv_host_port" \
        --scene "$scene" --log "$log" --seconds "$seconds" --host-pid "$qv_host_pid") \
        || fail "benchmark ($scene)"
    printf '%s\n' "$out" | head -n 1
    records+=("$(printf '%s\n' "$out" | tail -n 1)")
    stop_scene
    for preset in "HD Dengeli" "Akıcı 60 FPS"; do
        log="$qv_work/host/$scene-app.bin"
        rm -f "$log"
        start_scene "$scene" "$log"
        chmod 644 "$log"
        out=$(qv_on operator env QV_E2E_HOST_PASSWORD="$password" timeout -k 5 $((seconds + 90)) \
            "$build/bench/e2e/qv_bench_e2e_app" --target "$device_id" --scene "$scene" \
            --preset "$preset" --log "$log" --seconds "$seconds" --host-pid "$qv_host_pid" \
            2>"$qv_work/operator/app-bench.log") || fail "user benchmark ($scene, $preset)"
        printf '%s\n' "$out" | head -n 1
        records+=("$(printf '%s\n' "$out" | tail -n 1)")
        stop_scene
    done
done
server=app
(IFS=,; printf '{"mode":"%s","server":"%s","seconds":%d,"scenes":[%s]}\n' \
    "$qv_mode" "$server" "$seconds" "${records[*]}") >"$json_out"
qv_say "figures written to $json_out"
