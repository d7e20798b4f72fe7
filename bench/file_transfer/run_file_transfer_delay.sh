#!/usr/bin/env bash
# The file benchmark across a delayed link: two network namespaces (host 10.78.0.1, operator
# 10.78.0.2), each joined by a veth pair to a middle namespace where vde_switch and wirefilter
# carry the traffic between two taps with DELAY_MS in each direction. Needs root, iproute2,
# vde-switch and vde-wirefilter (this kernel has no netem), which it installs with apt-get when
# they are missing. Everything it starts is ended and its namespaces removed on exit.
#   bench/file_transfer/run_file_transfer_delay.sh [BUILD_DIR] [MIB] [DELAY_MS]
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$repo/build-bench}" && pwd)
mib=${2:-256}
delay=${3:-20}
bench=$build/bench/file_transfer/file_transfer_bench
work=$(mktemp -d /tmp/qv-ftdelay.XXXXXX)
prefix="qvftd$$"
h=${prefix}h o=${prefix}o m=${prefix}m
pids=()

say() { echo "[delay] $*" >&2; }
cleanup() {
    local p
    for p in "${pids[@]}"; do kill -TERM -- "$p" 2>/dev/null; done
    [ -s "$work/wirefilter.pgid" ] && kill -TERM -- "-$(cat "$work/wirefilter.pgid")" 2>/dev/null
    [ -s "$work/vde.pid" ] && kill -TERM "$(cat "$work/vde.pid")" 2>/dev/null
    sleep 0.3
    for ns in "$h" "$o" "$m"; do ip netns del "$ns" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() { say "FAIL: $*"; exit 1; }

[ "$(id -u)" -eq 0 ] || fail "needs root for network namespaces"
if ! command -v vde_switch >/dev/null || ! command -v wirefilter >/dev/null; then
    say "installing vde-switch and vde-wirefilter"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q vde-switch vde-wirefilter >&2 \
        || { apt-get update -q >&2 && DEBIAN_FRONTEND=noninteractive \
            apt-get install -y -q vde-switch vde-wirefilter >&2; } \
        || fail "could not install vde-switch and vde-wirefilter"
fi
command -v vde_switch >/dev/null && command -v wirefilter >/dev/null \
    || fail "needs vde-switch and vde-wirefilter"
[ -x "$bench" ] || fail "no $bench (build it with -DQV_BUILD_BENCH=ON)"

for ns in "$h" "$o" "$m"; do ip netns add "$ns" || fail "netns $ns"; done
ip -n "$h" link add qv0 type veth peer name vh netns "$m" || fail "veth host"
ip -n "$o" link add qv0 type veth peer name vo netns "$m" || fail "veth operator"
ip -n "$h" addr add 10.78.0.1/24 dev qv0
ip -n "$o" addr add 10.78.0.2/24 dev qv0
ip -n "$m" tuntap add dev ta mode tap && ip -n "$m" tuntap add dev tb mode tap || fail "taps"
ip -n "$m" link add name qvbh type bridge && ip -n "$m" link add name qvbo type bridge || fail "bridges"
ip -n "$m" link set vh master qvbh && ip -n "$m" link set ta master qvbh
ip -n "$m" link set vo master qvbo && ip -n "$m" link set tb master qvbo
for dev in vh vo ta tb qvbh qvbo lo; do ip -n "$m" link set "$dev" up; done
for ns in "$h" "$o"; do ip -n "$ns" link set lo up && ip -n "$ns" link set qv0 up; done

mkdir -p "$work/vde"
ip netns exec "$m" vde_switch --daemon --hub --tap ta --sock "$work/vde" \
    --pidfile "$work/vde.pid" </dev/null >"$work/vde.log" 2>&1 || fail "vde_switch"
ip netns exec "$m" setsid -f sh -c "echo \$\$ >'$work/wirefilter.pgid'; sleep infinity \
    | wirefilter -v '$work/vde:tap://tb' -d $delay" </dev/null >"$work/wirefilter.log" 2>&1
say "wirefilter: $delay ms each way"

mkdir -p "$work/home"
coproc SERVE { ip netns exec "$h" env HOME="$work/home" "$bench" --serve 10.78.0.1 2>&1; }
pids+=("$SERVE_PID")
read -r -t 20 word port <&"${SERVE[0]}" || fail "the host side did not start"
[ "$word" = port ] || fail "host side said: $word $port"
ip netns exec "$o" env HOME="$work/home" timeout -k 5 600 "$bench" \
    --connect "10.78.0.1:$port" --mib "$mib" || fail "benchmark"
