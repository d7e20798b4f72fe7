#!/usr/bin/env bash
# The real program as the access agent ("--system-agent"), on loopback: it serves without a
# window from this user's folder, records its start, leaves its status beside the program,
# refuses a second agent with exit code 3, and quits cleanly on SIGTERM with exit code 0.
#   agent_smoke_test.sh APP
set -u
app=$1
home=$(mktemp -d)
status_file=$(dirname "$(realpath "$app")")/agent_status.txt
pid=
cleanup() {
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
    rm -rf "$home"
    rm -f "$status_file"
}
trap cleanup EXIT
export HOME=$home QT_QPA_PLATFORM=offscreen
export QUORVEL_LAN_BROADCAST=127.255.255.255 QUORVEL_HOST_BIND=127.0.0.1
unset XDG_CONFIG_HOME
fail() {
    echo "FAIL: $*"
    cat "$home/agent.log" "$home/second.log" 2>/dev/null
    exit 1
}
audit=$home/.config/r17_remote_desktop/audit.log
rm -f "$status_file"

"$app" --system-agent >"$home/agent.log" 2>&1 &
pid=$!
for _ in $(seq 1 150); do
    grep -qs 'Erişim Ajanı Başlatıldı' "$audit" && [ -s "$status_file" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the agent ended early"
    sleep 0.2
done
grep -qs 'Erişim Ajanı Başlatıldı' "$audit" || fail "the agent recorded no start"
port=$(sed -n 's/^Dinleme portu: //p' "$status_file")
[ -n "$port" ] || fail "the agent's status names no port: $(cat "$status_file")"
grep -q '^Cihaz ID: ' "$status_file" || fail "the agent's status names no device ID"
ss -Hltn "sport = :$port" | grep -q '127.0.0.1' || fail "the agent does not listen on $port"

timeout 60 "$app" --system-agent >"$home/second.log" 2>&1
rc=$?
[ "$rc" = 3 ] || fail "a second agent exited with $rc, expected 3"
grep -q 'başka bir Quorvel ajanı zaten çalışıyor' "$home/second.log" \
    || fail "the second agent did not say why it stopped"

kill -TERM "$pid"
wait "$pid"
rc=$?
pid=
[ "$rc" = 0 ] || fail "the agent exited with $rc"
if grep -qE 'QThread: Destroyed|terminate called|still running' "$home/agent.log"; then
    fail "a thread outlived the agent"
fi
echo "the agent served on loopback, kept a second one out and quit cleanly"
