#!/usr/bin/env bash
# The package road to a Windows machine. The Linux operator machine builds an agent package on
# its setup page, with a start password and the key lock. The Windows machine (wine on its own
# display, HOME and prefix, in its own network namespace; see e2e_machines.sh) unpacks it and
# runs its Windows installer, which installs the programs, registers and starts the "Quorvel"
# service and prints what the agent reports; the service starts the real agent. The operator
# finds that machine by its device ID, sees the fingerprint the installer printed, sees its
# screen, clicks into a wine window there and sends Ctrl+Alt+Del, which the service turns into
# a SendSAS call (wine's own SendSAS ends its caller, so a stand-in "sas.dll" records the call).
# A third device with the right password is refused, and the refusal is in the agent's audit
# log. Then the agent process is killed by hand: the service starts it again and the operator
# reconnects, to the same machine.
#   run_windows_road.sh APP IDENTITY_TOOL PACKAGE_ROAD_TEST DEPLOY_DIR INPUT_PROBE_EXE FAKE_SAS_DLL
set -uo pipefail
app=$1 identity_tool=$2 road_test=$3 deploy=$4 probe_exe=$5 fake_sas=$6
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_machines.sh"
agent_password="e2e-windows-baslangic"
installer='Windows_Karsi_Taraf_Kurulum_ve_Baslat.bat'

# The Windows machine's wine: its prefix, its server socket (under TMPDIR) and its HOME are in
# the machine's own folder, and it runs in the machine's namespace.
wine_dir=$qv_work/host/wine
wine_c=$wine_dir/prefix/drive_c
wine_env=(WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d;sas=n")
# wine_on SECONDS CMD...: CMD as the Windows machine, bounded.
wine_on() {
    local seconds=$1
    shift
    qv_on host timeout -k 5 "$seconds" env WINEPREFIX="$wine_dir/prefix" TMPDIR="$wine_dir/tmp" \
        "${wine_env[@]}" "$@"
}
wine_bg() {
    local log=$1
    shift
    qv_bg host "$log" env WINEPREFIX="$wine_dir/prefix" TMPDIR="$wine_dir/tmp" "${wine_env[@]}" "$@"
}
wine_down() {
    [ -d "$wine_dir/prefix" ] || return 0
    touch "$wine_c/road_done.flag" 2>/dev/null
    timeout 30 env WINEPREFIX="$wine_dir/prefix" TMPDIR="$wine_dir/tmp" wineserver -k >/dev/null 2>&1
    timeout 30 env WINEPREFIX="$wine_dir/prefix" TMPDIR="$wine_dir/tmp" wineserver -w >/dev/null 2>&1
}
trap 'wine_down; qv_machines_down' EXIT

in_c() { tr -d '\r' <"$wine_c/$1" 2>/dev/null; }
qv_dump_logs() {
    local f
    for f in "$wine_c"/install.txt "$qv_work"/*/*.log; do
        [ -s "$f" ] && { echo "---- ${f#"$qv_work"/}"; tail -n 40 "$f" | tr -d '\r'; }
    done
}
fail() { qv_say "FAIL: $*"; qv_dump_logs; exit 1; }
for f in "$app" "$identity_tool" "$road_test" "$deploy/R17_Remote_Agent.exe" "$probe_exe" \
    "$fake_sas"; do
    [ -e "$f" ] || fail "missing $f"
done

unset QT_QPA_PLATFORM
qv_machines_up || fail "machines"
if [ "$qv_mode" = netns ]; then agent_port=47961; else agent_port=$(qv_free_port); fi
qv_operator_identity "$identity_tool" || fail "operator identity"
operator_id=$(qv_on operator "$identity_tool" device-id) || fail "operator device ID"

qv_say "the operator builds a package with a start password and the key lock"
package_dir="$qv_work/operator/home/paketler"
qv_on operator env QV_E2E_APP="$app" QV_E2E_PACKAGE_DIR="$package_dir" \
    QV_E2E_WINDOWS_PROGRAMS="$deploy" QV_E2E_AGENT_PASSWORD="$agent_password" \
    QV_E2E_AGENT_PORT="$agent_port" \
    timeout -k 5 90 "$road_test" build_package_with_key_lock || fail "package build"
zip=$(ls "$package_dir"/*.zip 2>/dev/null | head -n1)
[ -n "$zip" ] || fail "no package was written"

qv_say "the Windows machine: a wine prefix of its own (about 20 s)"
mkdir -p "$wine_dir/tmp"
wine_on 180 wineboot -i >"$wine_dir/wineboot.log" 2>&1 || fail "wineboot"
# Until the first boot has ended, the service manager refuses new services.
wine_on 60 wineserver -w
# Windows are wine's own (Xvfb has no window manager); the agent's LAN broadcast address comes
# from the machine's environment, as the service gives it to the agent.
wine_on 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
    >>"$wine_dir/wineboot.log" 2>&1 || fail "wine's X11 driver"
wine_on 60 wine reg add \
    'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' \
    /v QUORVEL_LAN_BROADCAST /t REG_SZ /d "${qv_broadcast[host]}" /f \
    >>"$wine_dir/wineboot.log" 2>&1 || fail "the machine's environment"
wine_on 60 wineserver -w
cp /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf "$wine_c/windows/Fonts/" \
    2>/dev/null
cp "$fake_sas" "$wine_c/windows/system32/sas.dll" || fail "the stand-in sas.dll"
# The window that receives the operator's click, with the Qt libraries it needs.
mkdir -p "$wine_c/probe"
cp -r "$deploy"/. "$wine_c/probe/" && cp "$probe_exe" "$wine_c/probe/" || fail "the input probe"

qv_say "the Windows machine unpacks the package and runs $installer"
(cd "$wine_c" && unzip -q "$zip") || fail "unzip"
package=$(basename "$zip" .zip)
cat >"$wine_c/road.bat" <<BAT
cd /d C:\\
cmd /c "C:\\$package\\$installer" > C:\\install.txt 2>&1
echo %errorlevel% > C:\\install_rc.txt
start "" /b C:\\probe\\$(basename "$probe_exe") C:\\probe.jsonl
rem wine ends the service with the prefix's last ordinary process: this batch stays until the
rem run is over.
:wait_done
if exist C:\\road_done.flag goto done
ping -n 2 127.0.0.1 >nul
goto wait_done
:done
sc stop Quorvel >nul
BAT
wine_bg "$wine_dir/road_batch.log" wine cmd /c 'C:\road.bat'
qv_wait_for 2400 test -s "$wine_c/install_rc.txt" || fail "the installer did not finish"
in_c install.txt >&2
[ "$(in_c install_rc.txt | tr -d ' ')" = 0 ] || fail "the installer failed"
agent_id=$(in_c install.txt | sed -n 's/^Cihaz ID: //p' | tr -d ' ')
agent_fingerprint=$(in_c install.txt | sed -n 's/^Parmak izi: //p')
[ -n "$agent_id" ] && [ -n "$agent_fingerprint" ] || fail "the installer printed no device ID"
[ "$(in_c install.txt | sed -n 's/^Yönetici cihaz ID: //p' | tr -d ' ')" = "$operator_id" ] \
    || fail "the installer did not name the controller $operator_id"
in_c install.txt | grep -qx "Dinleme portu: $agent_port" || fail "the agent does not listen on $agent_port"
installed="$wine_c/Program Files/Quorvel"
[ -f "$installed/R17_Remote_Agent.exe" ] && [ -f "$installed/platforms/qwindows.dll" ] \
    || fail "the programs were not installed"
[ -e "$installed/agent_preset.json" ] && fail "the agent left the package's preset behind"
audit_log=$(find "$wine_c" -path '*/Quorvel/audit.log' -print -quit)
[ -n "$audit_log" ] || fail "the agent keeps no audit log"
grep -rqs "$agent_password" "$installed" "$(dirname "$audit_log")" \
    && fail "the start password is on the Windows machine"
qv_wait_for 300 grep -q '"ready"' "$wine_c/probe.jsonl" || fail "the window for the click did not come up"

# The agent's processes: wine names them by their Windows program; only this prefix's count.
agent_pids() {
    local link pid
    for link in /proc/[0-9]*/cmdline; do
        pid=${link#/proc/}
        pid=${pid%/cmdline}
        tr '\0' ' ' <"$link" 2>/dev/null | grep -q 'R17_Remote_Agent\.exe' || continue
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$wine_dir/prefix" \
            && printf '%s ' "$pid"
    done
}
sas_calls() { in_c windows/system32/sas_calls.log | grep -c '^SendSAS 0$'; }
sas_at_least() { [ "$(sas_calls)" -ge "$1" ]; }
road_step() {
    qv_on operator env QV_E2E_AGENT_DEVICE_ID="$agent_id" \
        QV_E2E_AGENT_FINGERPRINT="$agent_fingerprint" QV_E2E_AGENT_PASSWORD="$agent_password" \
        QV_E2E_AGENT_ADDR="$qv_host_ip:$agent_port" QV_E2E_PROBE_LOG="$wine_c/probe.jsonl" \
        timeout -k 5 120 "$road_test" "$1"
}

qv_say "the operator finds agent $agent_id and is the only device it admits"
road_step packaged_agent_serves_controller_only || fail "the controller's session"
grep -qs "Anahtar kilidi: yönetici olmayan cihaz reddedildi" "$audit_log" \
    || fail "the agent did not record the key lock's refusal"
qv_say "a click into the Windows machine's window, and Ctrl+Alt+Del"
road_step agent_takes_a_click_and_ctrl_alt_del || fail "input on the Windows machine"
qv_wait_for 100 sas_at_least 1 || fail "the service did not call SendSAS"

pids=$(agent_pids)
[ -n "$pids" ] || fail "no agent process found"
qv_say "the agent (process $pids) is stopped by hand; the service starts it again"
# shellcheck disable=SC2086
kill -KILL $pids
agent_back() {
    local now
    now=$(agent_pids)
    [ -n "$now" ] && [ "$now" != "$pids" ] \
        && [ "$(grep -c 'Erişim Ajanı Başlatıldı' "$audit_log")" -ge 2 ] \
        && qv_on host ss -Hltn "sport = :$agent_port" | grep -q LISTEN
}
qv_wait_for 600 agent_back || fail "the service did not start the agent again"
qv_say "the operator reconnects to the restarted agent"
road_step agent_takes_a_click_and_ctrl_alt_del || fail "the session after the restart"
qv_wait_for 100 sas_at_least 2 || fail "the restarted agent's Ctrl+Alt+Del did not reach the service"
[ "$(sas_calls)" -eq 2 ] || fail "the service called SendSAS $(sas_calls) times for two requests"
qv_say "the Windows machine installed from the package serves its controller under the service"
