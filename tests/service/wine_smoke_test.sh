#!/usr/bin/env bash
# Runs the cross-built service host under wine, in a wine prefix of its own that is deleted
# afterwards. Checks: started by hand it exits 1; installed as the service "Quorvel" it runs,
# starts the agent from its own folder with its quoted path and "--system-agent", restarts it
# after it exits, stops with exit code 0; started while "Global\Quorvel_SAS" is taken it stops
# with 183 and starts no agent.
# The SAS event is never set here: wine's SendSAS is a stub that ends the calling process.
# All service commands run in one `wine cmd /c` batch, because wine shuts the service down
# when the last ordinary wine process of a prefix ends.
set -u
host_exe=$(realpath "$1")
agent_exe=$(realpath "$2")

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

# ping to the loopback address is the one way to sleep in wine's cmd (no timeout.exe).
cat >"$svc_dir/smoke.bat" <<'BAT'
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
