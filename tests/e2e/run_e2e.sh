#!/usr/bin/env bash
# The end-to-end test: a host machine running the real program and an operator machine running
# the operator test, each with its own network, display and HOME (see e2e_machines.sh).
#   run_e2e.sh APP IDENTITY_TOOL INPUT_PROBE OPERATOR_TEST
set -uo pipefail
app=$1 identity_tool=$2 probe=$3 operator_test=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_machines.sh"
password="e2e-kalici-parola"

qv_dump_logs() {
    local f
    for f in "$qv_work"/*/*.log; do
        [ -s "$f" ] && { echo "---- ${f#"$qv_work"/}"; tail -n 40 "$f"; }
    done
}
fail() { qv_say "FAIL: $*"; qv_dump_logs; exit 1; }

# The test makes its own displays; the one ctest may run under is not used.
unset QT_QPA_PLATFORM
qv_machines_up || fail "machines"
qv_host_identity "$identity_tool" "$password" || fail "host identity"
device_id=$(qv_on host "$identity_tool" device-id) || fail "device ID"
fingerprint=$(qv_on host "$identity_tool" fingerprint) || fail "fingerprint"
qv_operator_identity "$identity_tool" || fail "operator identity"
# A folder and a file in the host's transfer root, for the remote folder listing.
mkdir -p "$qv_work/host/home/Quorvel_Dosyalar/Belgeler"
printf 'rapor\n' >"$qv_work/host/home/Quorvel_Dosyalar/e2e_rapor.txt"

qv_host_start "$app" || fail "host start"
probe_log="$qv_work/host/probe.jsonl"
: >"$probe_log"
chmod 666 "$probe_log"
qv_bg host "$qv_work/host/probe.log" "$probe" "$probe_log"
qv_wait_for 200 grep -q '"ready"' "$probe_log" || fail "the input probe did not start"

qv_say "operator test against $device_id at $qv_host_ip:$qv_host_port ($qv_mode)"
qv_on operator env QV_E2E_MODE="$qv_mode" QV_E2E_HOST_ADDR="$qv_host_ip" \
    QV_E2E_HOST_PORT="$qv_host_port" QV_E2E_HOST_DEVICE_ID="$device_id" \
    QV_E2E_HOST_FINGERPRINT="$fingerprint" QV_E2E_PROBE_LOG="$probe_log" \
    QV_E2E_HOST_PASSWORD="$password" QV_E2E_HOST_DISPLAY="${qv_display[host]}" \
    QV_E2E_HOST_FILES="$qv_work/host/home/Quorvel_Dosyalar" \
    timeout -k 5 100 "$operator_test" || fail "operator test"

# Closing the sessions must leave the host's programs running, and they must quit cleanly.
for pid in $(printf '%s\n' "$qv_app_pid" "$qv_host_pid" | sort -u); do
    kill -0 "$pid" 2>/dev/null || fail "a host program ended during the sessions"
    kill -TERM "$pid"
    wait "$pid"
    rc=$?
    [ "$rc" -eq 0 ] || fail "a host program exited with $rc"
done
qv_say "the host kept running through every session and quit cleanly"
