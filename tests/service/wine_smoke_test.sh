#!/usr/bin/env bash
# Runs the cross-built service host under wine, in a wine prefix of its own that is deleted
# afterwards. Checks: started by hand it exits 1; installed as the service "Quorvel" it runs,
# starts the agent from its own folder with its quoted path and "--system-agent", restarts it
# after it exits, stops with exit code 0; started while "Global\Quorvel_SAS" is taken it stops
# with 183 and starts no agent.
# The SAS event is never set here: wine's SendSAS is a stub that ends the calling process.
# Then an agent package's Windows installer (built by BUNDLE_TOOL): run as an administrator it
# copies the programs into "C:\Program Files\Quorvel", registers "Quorvel" as an automatic
# LocalSystem service, allows software Ctrl+Alt+Del and starts the service, which starts the
# agent from there, and shows the device ID the agent reports; a package without the agent says
# so and registers nothing.
# All service commands run in one `wine cmd /c` batch, because wine shuts the service down
# when the last ordinary wine process of a prefix ends.
#   wine_smoke_test.sh SERVICE_HOST_EXE FAKE_AGENT_EXE BUNDLE_TOOL
set -u
host_exe=$(realpath "$1")
agent_exe=$(realpath "$2")
bundle_tool=$(realpath "$3")

work=$(mktemp -d)
export HOME=$work/home
# wine keeps its server socket under TMPDIR; inside $work it goes away with the prefix.
export TMPDIR=$work/tmp
export WINEPREFIX=$work/prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME" "$WINEPREFIX" "$TMPDIR"
cd "$work"

cleanup() {
    timeout 30 wineserver -k >/dev/null 2>&1
    timeout 30 wineserver -w >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

# Creating the prefix takes about ten seconds; every step is bounded.
timeout 120 wine cmd /c exit 0 >"$work/init.log" 2>&1 || fail "wine prefix could not be made"

svc_dir="$WINEPREFIX/drive_c/Quorvel Test"
mkdir -p "$svc_dir"
cp "$host_exe" "$svc_dir/service-host.exe" || fail "no service host at $host_exe"
cp "$agent_exe" "$svc_dir/R17_Remote_Agent.exe" || fail "no fake agent at $agent_exe"

timeout 60 wine "$svc_dir/service-host.exe" >"$work/by_hand.log" 2>&1
rc=$?
[ "$rc" = 1 ] || fail "started by hand: exit code $rc, expected 1"

# The package's installer first: the batch below holds the SAS event's name for a minute.
# Two packages: one whose build had the Windows agent (the stand-in here), one without it.
win_programs=$work/win_programs
mkdir -p "$win_programs/with_agent" "$win_programs/without_agent"
cp "$host_exe" "$win_programs/with_agent/service-host.exe"
cp "$agent_exe" "$win_programs/with_agent/R17_Remote_Agent.exe"
cp "$host_exe" "$win_programs/without_agent/service-host.exe"
for kind in with_agent without_agent; do
    folder=$("$bundle_tool" "$work/packages_$kind" "$bundle_tool" "$win_programs/$kind") \
        || fail "no package was built ($kind)"
    cp -r "$folder" "$WINEPREFIX/drive_c/Paket_$kind" || fail "package not copied ($kind)"
done
installer='Windows_Karsi_Taraf_Kurulum_ve_Baslat.bat'
dest="$WINEPREFIX/drive_c/Program Files/Quorvel"

# The waits both batches use: ping to the loopback address is the one way to sleep in wine's
# cmd (no timeout.exe).
bat_waits=$(
    cat <<'BAT'

rem Waits up to about 30 s for a file to appear.
:wait_for
set tries=0
:wait_for_loop
if exist %1 goto :eof
set /a tries+=1
if %tries% gtr 30 goto :eof
ping -n 2 127.0.0.1 >nul
goto wait_for_loop

rem Queries the service into a file until it reports stopped, up to about 30 s.
:wait_stopped
set tries=0
:wait_stopped_loop
sc query Quorvel > %1
findstr /c:"STOPPED" %1 >nul && goto :eof
set /a tries+=1
if %tries% gtr 30 goto :eof
ping -n 2 127.0.0.1 >nul
goto wait_stopped_loop
BAT
)

cat >"$WINEPREFIX/drive_c/package.bat" <<BAT
cd /d C:\\
cmd /c "C:\\Paket_without_agent\\$installer" > missing_agent.txt 2>&1
echo %errorlevel% > missing_agent_rc.txt
sc query Quorvel > missing_agent_query.txt
cmd /c "C:\\Paket_with_agent\\$installer" > install.txt 2>&1
echo %errorlevel% > install_rc.txt
call :wait_for "C:\\Program Files\\Quorvel\\agent_restarted.flag"
reg query "HKLM\\SYSTEM\\CurrentControlSet\\Services\\Quorvel" > qc.txt
sc query Quorvel > query_running.txt
reg query "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System" /v SoftwareSASGeneration > sas_policy.txt
sc stop Quorvel
call :wait_stopped query_stopped.txt
sc delete Quorvel
goto :eof

$bat_waits
BAT

timeout 240 wine cmd /c 'C:\package.bat' >"$work/package_batch.log" 2>&1
rc=$?
[ "$rc" = 0 ] || { cat "$work/package_batch.log"; fail "package batch ended with $rc"; }
in_c() { cat "$WINEPREFIX/drive_c/$1" 2>/dev/null | tr -d '\r'; }
rc_of() { in_c "$1" | tr -d ' '; }

[ "$(rc_of missing_agent_rc.txt)" = 2 ] || { in_c missing_agent.txt; fail "a package without the agent did not stop the installer"; }
in_c missing_agent.txt | grep -q 'windows\\R17_Remote_Agent.exe' \
    || { in_c missing_agent.txt; fail "the installer did not name the missing agent"; }
in_c missing_agent_query.txt | grep -q "STATE" \
    && fail "a package without the agent registered the service"
[ "$(rc_of install_rc.txt)" = 0 ] || { in_c install.txt; fail "the installer failed"; }
in_c install.txt | grep -qx 'Cihaz ID: 111 222 333' \
    || { in_c install.txt; fail "the installer did not show the agent's device ID"; }
in_c qc.txt | grep -Eq 'Start +REG_DWORD +0x2' || { in_c qc.txt; fail "the service does not start automatically"; }
in_c qc.txt | grep -Eq 'ObjectName +REG_SZ +LocalSystem' || { in_c qc.txt; fail "the service does not run as LocalSystem"; }
in_c qc.txt | grep -Fq 'C:\Program Files\Quorvel\service-host.exe' \
    || { in_c qc.txt; fail "the service does not run the copied host"; }
in_c query_running.txt | grep -Eq 'STATE +: 4 ' || { in_c query_running.txt; fail "the service is not running"; }
in_c sas_policy.txt | grep -Eq 'SoftwareSASGeneration +REG_DWORD +0x1' \
    || { in_c sas_policy.txt; fail "software Ctrl+Alt+Del is not allowed"; }
[ -f "$dest/agent_preset.json" ] || fail "the preset was not copied beside the agent"
expected_run='"C:\Program Files\Quorvel\R17_Remote_Agent.exe" --system-agent|C:\Program Files\Quorvel'
runs=$(tr -d '\r' <"$dest/agent_runs.log" 2>/dev/null)
[ -n "$runs" ] || { in_c install.txt; fail "the installed service never started the agent"; }
while IFS= read -r line; do
    [ "$line" = "$expected_run" ] || fail "agent run recorded as [$line], expected [$expected_run]"
done <<<"$runs"
in_c query_stopped.txt | grep -Eq 'STATE +: 1 ' || fail "the installed service did not stop"

echo "the package's installer registered and started the service, which started the agent"

{
    cat <<'BAT'
cd /d "C:\Quorvel Test"
sc create Quorvel binPath= "C:\Quorvel Test\service-host.exe"
sc start Quorvel
call :wait_for agent_restarted.flag
sc query Quorvel > query_running.txt
sc stop Quorvel
call :wait_stopped query_stopped.txt
copy /y agent_runs.log runs_at_stop.log >nul
start "" /b "C:\Quorvel Test\R17_Remote_Agent.exe" --hold-sas-event
call :wait_for sas_event_held.flag
sc start Quorvel
call :wait_stopped query_sas_taken.txt
sc delete Quorvel
goto :eof
BAT
    printf '\n%s\n' "$bat_waits"
} >"$svc_dir/smoke.bat"

timeout 180 wine cmd /c 'C:\Quorvel Test\smoke.bat' >"$work/batch.log" 2>&1
rc=$?
if [ "$rc" != 0 ]; then
    cat "$work/batch.log"
    fail "batch ended with $rc"
fi

in_svc() { cat "$svc_dir/$1" 2>/dev/null | tr -d '\r'; }

expect_state() {
    local file=$1 state=$2 exit_code=$3
    in_svc "$file" | grep -Eq "STATE +: $state " \
        || { in_svc "$file"; fail "$file: state is not $state"; }
    in_svc "$file" | grep -Eq "WIN32_EXIT_CODE +: $exit_code " \
        || { in_svc "$file"; fail "$file: exit code is not $exit_code"; }
}

expect_state query_running.txt 4 0
expect_state query_stopped.txt 1 0
expect_state query_sas_taken.txt 1 183

expected_run='"C:\Quorvel Test\R17_Remote_Agent.exe" --system-agent|C:\Quorvel Test'
runs=$(in_svc agent_runs.log)
[ -n "$runs" ] || fail "the agent was never started"
while IFS= read -r line; do
    [ "$line" = "$expected_run" ] || fail "agent run recorded as [$line], expected [$expected_run]"
done <<<"$runs"
[ "$(wc -l <<<"$runs")" -ge 2 ] || fail "the agent was not restarted after it exited"
[ "$runs" = "$(in_svc runs_at_stop.log)" ] \
    || fail "an agent was started while the SAS event's name was taken"

echo "service host ran, supervised the agent and stopped as expected under wine"

