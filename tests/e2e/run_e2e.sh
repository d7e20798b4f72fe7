#!/usr/bin/env bash
# The end-to-end test: a host machine running the real program and an operator machine running
# the operator test, each with its own network, display and HOME (see e2e_machines.sh).
# Then the package road: the operator machine builds an agent package on its setup page, the
# package goes to a second user of the host machine, who unpacks it and runs its Linux
# installer there; the operator connects to that agent by its ID, and a third device with the
# right password is refused by the key lock.
#   run_e2e.sh APP IDENTITY_TOOL INPUT_PROBE OPERATOR_TEST PACKAGE_ROAD_TEST
set -uo pipefail
app=$1 identity_tool=$2 probe=$3 operator_test=$4 road_test=$5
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

agent_password="e2e-baslangic-parolasi"
if [ "$qv_mode" = netns ]; then agent_port=47951; else agent_port=$(qv_free_port); fi
package_dir="$qv_work/operator/home/paketler"
qv_say "package road: the operator builds a package with a start password and the key lock"
qv_on operator env QV_E2E_APP="$app" QV_E2E_PACKAGE_DIR="$package_dir" \
    QV_E2E_AGENT_PASSWORD="$agent_password" QV_E2E_AGENT_PORT="$agent_port" \
    timeout -k 5 60 "$road_test" build_package_with_key_lock || fail "package build"
zip=$(ls "$package_dir"/*.zip 2>/dev/null | head -n1)
[ -n "$zip" ] || fail "no package was written"

# The ZIP goes over to the other machine, whose user unpacks it and runs the installer there.
qv_agent_user_up
cp "$zip" "$qv_work/agent/home/" || fail "copying the package"
install_log="$qv_work/agent/install.log"
qv_on agent sh -c 'cd "$HOME" && unzip -q ./*.zip && ./Quorvel_Ajan_Paketi_*/Linux_Karsi_Taraf_Kurulum_ve_Baslat.sh' \
    >"$install_log" 2>&1 || { cat "$install_log"; fail "the Linux installer"; }
agent_data="$qv_work/agent/home/.local/share/quorvel/agent"
agent_pid=$(cat "$agent_data/agent.pid" 2>/dev/null)
[ -n "$agent_pid" ] && qv_pids+=("$agent_pid")
cat "$install_log" >&2
agent_id=$(sed -n 's/^Cihaz ID: //p' "$install_log" | tr -d ' ')
agent_fingerprint=$(sed -n 's/^Parmak izi: //p' "$install_log")
[ -n "$agent_id" ] && [ -n "$agent_fingerprint" ] || fail "the installer printed no device ID"
[ -f "$qv_work/agent/home/.config/autostart/quorvel-agent.desktop" ] \
    || fail "the installer set up no autostart"
grep -rqs "$agent_password" "$qv_work/agent/home" && fail "the start password is on the agent machine"
kill -0 "$agent_pid" 2>/dev/null || fail "the installed agent is not running"
qv_wait_for 300 qv_app_window_up || fail "the installed agent showed no window"
agent_listening() { qv_on agent ss -Hltn "sport = :$agent_port" | grep -q LISTEN; }
qv_wait_for 100 agent_listening || fail "the installed agent does not listen on port $agent_port"
# A fresh pattern over the agent's window, for the operator to see.
road_probe_log="$qv_work/agent/probe.jsonl"
: >"$road_probe_log"
qv_bg agent "$qv_work/agent/probe.log" "$probe" "$road_probe_log"
qv_wait_for 200 grep -q '"ready"' "$road_probe_log" || fail "the second input probe did not start"

qv_say "package road: the operator connects to agent $agent_id at $qv_host_ip:$agent_port"
qv_on operator env QV_E2E_AGENT_DEVICE_ID="$agent_id" QV_E2E_AGENT_FINGERPRINT="$agent_fingerprint" \
    QV_E2E_AGENT_PASSWORD="$agent_password" QV_E2E_AGENT_ADDR="$qv_host_ip:$agent_port" \
    timeout -k 5 100 "$road_test" packaged_agent_serves_controller_only || fail "package road"
grep -qs "Anahtar kilidi: yönetici olmayan cihaz reddedildi" \
    "$qv_work/agent/home/.config/r17_remote_desktop/audit.log" \
    || fail "the agent did not record the key lock's refusal"
kill -TERM "$agent_pid"
qv_wait_for 50 sh -c "! kill -0 $agent_pid 2>/dev/null" || fail "the installed agent did not quit"
qv_say "the package installed and started an agent that serves its controller only"
